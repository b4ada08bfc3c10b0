/*
 * Paints the HUD icons in code on a 128 by 128 canvas and hands them out as sprites through the
 * interface's sprite cache. Shapes are signed distance functions, negative inside, so min joins
 * two shapes and max cuts one back. Later fills and erases work over earlier ones, which makes
 * their order matter. Icons are plain white for the image's tint to colour, except the coin, which
 * carries its own colours.
 */
#include "game/vehicle/hud_icons.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/sprite_painter.h"

namespace game {

using engine::SpritePainter;
using engine::UiColor;
using glm::vec2;

namespace {

constexpr int kSize = 128;
const UiColor kWhite{1, 1, 1, 1};

// Flips left and right about the canvas centre, so the arrow's tip at x 34 moves to 94.
std::vector<vec2> Mirror(std::vector<vec2> pts) {
  for (auto& p : pts) p.x = kSize - p.x;
  return pts;
}

// A polygon with its corners rounded by r.
SpritePainter::Shape Rounded(std::vector<vec2> pts, float r) {
  // Subtracting r also grows the shape outwards by r, so corner points must stay at least that far
  // from the canvas edge.
  return [pts = std::move(pts), r](vec2 p) { return SpritePainter::Polygon(p, pts) - r; };
}

engine::UiTexture Paint(HudIcon icon) {
  SpritePainter s(kSize, kSize);
  switch (icon) {
    case HudIcon::ArrowLeft:
    case HudIcon::ArrowRight: {
      std::vector<vec2> tri = {{84, 30}, {84, 98}, {34, 64}};
      if (icon == HudIcon::ArrowRight) tri = Mirror(tri);
      s.Fill(Rounded(tri, 7), kWhite);
      break;
    }
    case HudIcon::Accelerate:
    case HudIcon::Brake: {
      // Two stacked chevrons pointing up (accelerate) or down (brake).
      float dir = icon == HudIcon::Accelerate ? 1.0f : -1.0f;
      for (int k = 0; k < 2; ++k) {
        // For accelerate the two passes give y 82 and 48, with tips 20 above at 62 and 28. For
        // brake they give 46 and 80, with tips below at 66 and 100.
        float y = 64 + dir * (18 - 34 * static_cast<float>(k));
        vec2 tip{64, y - dir * 20}, l{30, y + dir * 14}, r{98, y + dir * 14};
        s.Fill([=](vec2 p) { return std::min(SpritePainter::Capsule(p, l, tip, 9), SpritePainter::Capsule(p, tip, r, 9)); },
               kWhite);
      }
      break;
    }
    case HudIcon::Nitro: {
      std::vector<vec2> bolt = {{74, 10}, {30, 72}, {60, 72}, {50, 118}, {98, 52}, {68, 52}, {82, 10}};
      s.Fill(Rounded(bolt, 3), kWhite);
      break;
    }
    case HudIcon::Pause:
      s.Fill([](vec2 p) { return SpritePainter::RoundedBox(p, {44, 64}, {12, 40}, 6); }, kWhite);
      s.Fill([](vec2 p) { return SpritePainter::RoundedBox(p, {84, 64}, {12, 40}, 6); }, kWhite);
      break;
    case HudIcon::Camera:
      s.Fill([](vec2 p) {
        return std::min(SpritePainter::RoundedBox(p, {64, 70}, {48, 34}, 10),
                        SpritePainter::RoundedBox(p, {64, 34}, {20, 10}, 5));
      }, kWhite);
      // The lens is cut from the finished body and then refilled smaller, leaving a clear ring 9
      // wide between radius 13 and 22.
      s.Erase([](vec2 p) { return SpritePainter::Circle(p, {64, 72}, 22); });
      s.Fill([](vec2 p) { return SpritePainter::Circle(p, {64, 72}, 13); }, kWhite);
      break;
    case HudIcon::Reposition: {
      // A circular arrow: a ring with a gap at the top right and a head at one end.
      const vec2 c{64, 66};
      s.Fill([=](vec2 p) {
        float ring = SpritePainter::Ring(p, c, 38, 9);
        float ang = std::atan2(p.x - c.x, -(p.y - c.y)) * engine::math::kRad2Deg;  // clockwise from up
        // Raising the distance to at least 4 puts this wedge outside the shape, so nothing is
        // filled there.
        if (ang > 0 && ang < 60) return std::max(ring, 4.0f);  // the gap
        return ring;
      }, kWhite);
      // The ring resumes at 60 degrees, about (97, 47). The head's base lies across the ring there
      // and its tip points back into the gap, against the clockwise tangent.
      vec2 end = c + vec2(std::sin(60 * engine::math::kDeg2Rad), -std::cos(60 * engine::math::kDeg2Rad)) * 38.0f;
      vec2 tangent{std::cos(60 * engine::math::kDeg2Rad), std::sin(60 * engine::math::kDeg2Rad)};  // clockwise
      vec2 normal{-tangent.y, tangent.x};
      std::vector<vec2> head = {end + normal * 22.0f, end - normal * 22.0f, end - tangent * 26.0f};
      s.Fill(Rounded(head, 2), kWhite);
      break;
    }
    case HudIcon::HandBrake:
      s.Fill([](vec2 p) { return SpritePainter::Ring(p, {64, 64}, 46, 8); }, kWhite);
      s.Fill([](vec2 p) {
        return std::min(SpritePainter::Capsule(p, {52, 40}, {52, 90}, 8),
                        SpritePainter::Ring(p, {62, 54}, 14, 8) + (p.x < 52 ? 100.0f : 0.0f));
      }, kWhite);
      break;
    case HudIcon::Coin: {
      // Gold coin with a rim and a star, in colour (not tinted).
      s.Fill([](vec2 p) { return SpritePainter::Circle(p, {64, 64}, 60); },
             [](vec2 p) { return glm::mix(engine::Rgb(0xFFE066), engine::Rgb(0xE8A317), p.y / 128.0f); });
      s.Fill([](vec2 p) { return SpritePainter::Ring(p, {64, 64}, 46, 4); }, engine::Rgb(0xB8790F, 0.8f));
      std::vector<vec2> star;
      // Ten corners 36 degrees apart, alternating between radius 30 and 13, make five points. The
      // first is straight up at (64, 36).
      for (int i = 0; i < 10; ++i) {
        float a = static_cast<float>(i) * 36.0f * engine::math::kDeg2Rad;
        float r = i % 2 == 0 ? 30.0f : 13.0f;
        star.push_back({64 + std::sin(a) * r, 66 - std::cos(a) * r});
      }
      s.Fill(Rounded(star, 1), engine::Rgb(0xFFF4C2));
      break;
    }
  }
  return s.ToTexture();
}

}  // namespace

// The key comes from the enum value, which differs for each icon painted above, so no two share a
// cache entry.
engine::UiSprite HudIconSprite(engine::UiSystem& ui, HudIcon icon) {
  return ui.sprites().Cached("hud-icon-" + std::to_string(static_cast<int>(icon)),
                             [icon] { return Paint(icon); });
}

}  // namespace game
