/*
 * Paints the front end's pictures in code and builds its common widgets. Shapes are distance
 * functions, negative inside and positive outside, that SpritePainter fills or erases in call
 * order. Sprite picks the painter for a picture and hands it to the UI's sprite cache under a key
 * for that picture. The widget builders take a parent object, create an engine button, label or
 * panel, adjust it and return a part of it that callers can change further.
 */
#include "game/frontend/frontend_look.h"

#include <cmath>
#include <vector>

#include "engine/ui/fade_group.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_system.h"
#include "game/vehicle/hud_icons.h"

namespace game::look {

using engine::SpritePainter;
using engine::UiAnchor;
using glm::vec2;

namespace {

const engine::UiColor kWhite{1, 1, 1, 1};

// Ten points 36 degrees apart alternate between outer and inner radius. y grows downwards, so
// subtracting the cosine puts the first point at the top: centre (64, 68) with radius 58 starts at
// (64, 10).
std::vector<vec2> Star(vec2 c, float outer, float inner) {
  std::vector<vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = static_cast<float>(i) * 36.0f * 3.14159265f / 180.0f;
    float r = i % 2 == 0 ? outer : inner;
    pts.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
  }
  return pts;
}

// A rounded tile with a vertical gradient and a lighter rim, nine-sliced.
engine::UiTexture TileTexture(engine::UiColor top, engine::UiColor bottom, engine::UiColor rim, float rimWidth) {
  SpritePainter p(96, 96);
  // Half size 46 around the centre of a 96 pixel canvas leaves 2 pixels free at each edge.
  p.Fill([](vec2 q) { return SpritePainter::RoundedBox(q, {48, 48}, {46, 46}, 22); },
         [top, bottom](vec2 q) { return glm::mix(top, bottom, q.y / 96.0f); });
  p.Fill([rimWidth](vec2 q) {
    float d = SpritePainter::RoundedBox(q, {48, 48}, {46, 46}, 22);
    // Turns the solid box into a band just inside its edge. With width 3, d = 0 and d = -3 give 0,
    // the middle at -1.5 gives -1.5, and deeper points turn positive, so the rim colour stays off
    // them.
    return std::fabs(d + rimWidth * 0.5f) - rimWidth * 0.5f;
  }, rim);
  return p.ToTexture();
}

engine::UiTexture FrameTexture(engine::UiColor rim, float width) {
  SpritePainter p(96, 96);
  // Draws the same kind of band as the tile's rim but no fill, so the middle stays transparent.
  p.Fill([width](vec2 q) {
    float d = SpritePainter::RoundedBox(q, {48, 48}, {46, 46}, 22);
    return std::fabs(d + width * 0.5f) - width * 0.5f;
  }, rim);
  return p.ToTexture();
}

engine::UiTexture Paint(Picture picture) {
  SpritePainter p(128, 128);
  // Later fills cover earlier ones and Erase cuts through what is there, so the order within a
  // case matters. A picture without a case here gives an empty texture.
  switch (picture) {
    case Picture::Lock:
      // Adding 100 below y = 56 pushes the lower part of the ring far outside, leaving the
      // shackle. The body starts at y = 52 and covers its cut ends.
      p.Fill([](vec2 q) { return SpritePainter::Ring(q, {64, 50}, 24, 8) + (q.y > 56 ? 100.0f : 0.0f); }, kWhite);
      p.Fill([](vec2 q) { return SpritePainter::RoundedBox(q, {64, 82}, {38, 30}, 8); }, kWhite);
      p.Erase([](vec2 q) { return SpritePainter::Capsule(q, {64, 76}, {64, 92}, 6); });
      break;
    case Picture::Play:
      // Subtracting 4 from the distance grows the triangle by 4 pixels and rounds its corners.
      p.Fill([](vec2 q) { return SpritePainter::Polygon(q, {{40, 24}, {104, 64}, {40, 104}}) - 4; }, kWhite);
      break;
    case Picture::Video:
      p.Fill([](vec2 q) { return SpritePainter::RoundedBox(q, {54, 64}, {40, 30}, 10); }, kWhite);
      p.Fill([](vec2 q) { return SpritePainter::Polygon(q, {{96, 64}, {122, 42}, {122, 86}}) - 2; }, kWhite);
      p.Erase([](vec2 q) { return SpritePainter::Polygon(q, {{44, 48}, {70, 64}, {44, 80}}) - 1; });
      break;
    case Picture::Check:
      p.Fill([](vec2 q) { return SpritePainter::Circle(q, {64, 64}, 58); }, engine::Rgb(0x2FD46B));
      p.Fill([](vec2 q) {
        // The smaller of two distances joins the shapes, so both strokes of the tick are painted
        // as one.
        return std::min(SpritePainter::Capsule(q, {36, 66}, {56, 86}, 9), SpritePainter::Capsule(q, {56, 86}, {94, 44}, 9));
      }, kWhite);
      break;
    case Picture::Gear:
      p.Fill([](vec2 q) {
        vec2 d = q - vec2(64, 64);
        float a = std::atan2(d.y, d.x);
        // The cosine of 8a makes eight teeth. Multiplying by 3 and clamping flattens the tops and
        // gaps, so the radius goes between 34 and 54 with short steep flanks.
        float r = 44 + 10 * std::clamp(std::cos(a * 8) * 3.0f, -1.0f, 1.0f);
        return glm::length(d) - r;
      }, kWhite);
      p.Erase([](vec2 q) { return SpritePainter::Circle(q, {64, 64}, 18); });
      break;
    case Picture::Back:
      p.Fill([](vec2 q) {
        return std::min(SpritePainter::Capsule(q, {36, 64}, {96, 64}, 9),
                        std::min(SpritePainter::Capsule(q, {36, 64}, {66, 34}, 9), SpritePainter::Capsule(q, {36, 64}, {66, 94}, 9)));
      }, kWhite);
      break;
    case Picture::Star:
      p.Fill([](vec2 q) { return SpritePainter::Polygon(q, Star({64, 68}, 58, 25)) - 2; }, kWhite);
      break;
    case Picture::Gift:
      p.Fill([](vec2 q) { return SpritePainter::RoundedBox(q, {64, 84}, {44, 32}, 6); }, engine::Rgb(0xF0503C));
      p.Fill([](vec2 q) { return SpritePainter::RoundedBox(q, {64, 50}, {52, 12}, 5); }, engine::Rgb(0xFF6B57));
      // Comes after box and lid so the ribbon runs over both.
      p.Fill([](vec2 q) { return SpritePainter::RoundedBox(q, {64, 76}, {9, 42}, 2); }, engine::Rgb(0xFFD34D));
      p.Fill([](vec2 q) { return std::min(SpritePainter::Ring(q, {46, 30}, 12, 5), SpritePainter::Ring(q, {82, 30}, 12, 5)); },
             engine::Rgb(0xFFD34D));
      break;
    default:
      break;
  }
  return p.ToTexture();
}

}  // namespace

engine::UiSprite Sprite(engine::World& world, Picture picture) {
  auto* ui = world.service<engine::UiSystem>();
  if (!ui) return {};
  std::string key = "frontend-" + std::to_string(static_cast<int>(picture));
  // Borders of 30 pixels contain the corners, which take 2 pixels of margin plus a radius of 22,
  // so stretching leaves them round. The pictures from Paint are not given a slice.
  glm::vec4 slice{30, 30, 30, 30};
  switch (picture) {
    case Picture::Tile:
      return ui->sprites().Cached(key, [] { return TileTexture(engine::Rgb(0x4A5568), engine::Rgb(0x2D3748), engine::Rgb(0x718096), 3); }, slice);
    case Picture::TileOpen:
      return ui->sprites().Cached(key, [] { return TileTexture(engine::Rgb(0x38B2FF), engine::Rgb(0x1769C2), engine::Rgb(0x9ADBFF), 3); }, slice);
    case Picture::TileCurrent:
      return ui->sprites().Cached(key, [] { return TileTexture(engine::Rgb(0xFFC93C), engine::Rgb(0xF08A00), engine::Rgb(0xFFF2B0), 6); }, slice);
    case Picture::Frame:
      return ui->sprites().Cached(key, [] { return FrameTexture(engine::UiColor{1, 1, 1, 0.25f}, 3); }, slice);
    case Picture::FrameLit:
      return ui->sprites().Cached(key, [] { return FrameTexture(engine::Rgb(0xFFD34D), 7); }, slice);
    default:
      return ui->sprites().Cached(key, [picture] { return Paint(picture); });
  }
}

engine::UiSprite CoinSprite(engine::World& world) {
  auto* ui = world.service<engine::UiSystem>();
  return ui ? HudIconSprite(*ui, HudIcon::Coin) : engine::UiSprite{};
}

engine::Text& Shadowed(engine::Text& t, float alpha) {
  t.shadowColor = {0, 0, 0, alpha};
  t.shadowOffset = {0, 3};
  return t;
}

engine::Button& MenuButton(engine::World& world, engine::Object& parent, const std::string& name,
                           const engine::UiPlacement& place, const std::string& label, engine::UiColor color,
                           float fontSize) {
  engine::ButtonLook l;
  // The value taken from the height has a cap: 50 high gives 20, 60 or more gives 24.
  l.face = {color, {0.68f, 0.68f, 0.68f, 1}, std::min(24.0f, place.size.y * 0.4f), 0.4f, 12, {0, 6}};
  l.fontSize = fontSize;
  return engine::CreateButton(world, parent, name, place, label, l);
}

engine::Button& IconButton(engine::World& world, engine::Object& parent, const std::string& name,
                           const engine::UiPlacement& place, const std::string& label, engine::UiColor color,
                           const engine::UiSprite& icon, float fontSize) {
  engine::Button& b = MenuButton(world, parent, name, place, label, color, fontSize);
  float h = place.size.y;
  // At height 100 the icon is 56 wide and starts at 22, so it ends at 78 and the label, starting
  // at 85, clears it.
  engine::UiImage& i = engine::CreateImage(world, b.object(), "Icon", {UiAnchor::Left, {h * 0.22f, 0}, {h * 0.56f, h * 0.56f}},
                                           {1, 1, 1, 1}, icon);
  i.raycastTarget = false;
  if (engine::Object* lbl = b.object().Find("Label")) engine::RectOf(*lbl).Stretch(h * 0.85f, 4, 12, 4);
  return b;
}

engine::UiImage& Card(engine::World& world, engine::Object& parent, const std::string& name,
                      const engine::UiPlacement& place, engine::UiColor color) {
  engine::UiImage& c = engine::CreatePanel(world, parent, name, place, {color, {0.78f, 0.8f, 0.86f, 1}, 26, 0.45f, 16, {0, 8}});
  // Sets the card's opacity after creation, whatever alpha the given colour has.
  c.color.a = 0.96f;
  return c;
}

engine::Text& Title(engine::World& world, engine::Object& parent, const std::string& name,
                    const engine::UiPlacement& place, const std::string& text, float size) {
  engine::Text& t = engine::CreateLabel(world, parent, name, place, text, size, kGold, engine::FontStyle::Bold);
  t.overflow = engine::TextOverflow::Shrink;
  t.wrap = false;
  // Shadowed sets an offset of 3 and returns the same text, so the title can replace it with 4.
  Shadowed(t, 0.6f).shadowOffset = {0, 4};
  return t;
}

engine::Text& CoinCounter(engine::World& world, engine::Object& parent, const std::string& name,
                          const engine::UiPlacement& place, const std::string& amount) {
  engine::UiImage& pill = engine::CreatePanel(world, parent, name, place,
                                              {kInk, {0.8f, 0.8f, 0.8f, 1}, place.size.y * 0.5f, 0.3f, 8, {0, 4}});
  pill.color.a = 0.82f;
  pill.raycastTarget = false;
  // Height 60 gives a 48 pixel icon with 6 around it, and the number's area starts at 60, right of
  // the icon.
  float h = place.size.y;
  engine::CreateImage(world, pill.object(), "CoinIcon", {UiAnchor::Left, {6, 0}, {h - 12, h - 12}}, {1, 1, 1, 1},
                      CoinSprite(world))
      .raycastTarget = false;
  engine::Text& t = engine::CreateLabel(world, pill.object(), "Amount", {UiAnchor::Stretch, {0, 0}, {0, 0}}, amount,
                                        h * 0.5f, {1, 1, 1, 1}, engine::FontStyle::Bold, engine::TextAlign::Center);
  engine::RectOf(t.object()).Stretch(h, 0, 16, 0);
  t.overflow = engine::TextOverflow::Shrink;
  t.wrap = false;
  Shadowed(t, 0.3f);
  // Returns the number, not the pill, so the caller can update the amount; the pill is its parent
  // object.
  return t;
}

engine::Object& ModalRoot(engine::World& world, engine::Object& parent, const std::string& name, float dim) {
  engine::Object* root = nullptr;
  // Build must run the function before it returns, since root is set inside it and dereferenced
  // right after.
  world.Build(name, [&](engine::Object& o) {
    o.AddComponent<engine::RectTransform>().Stretch();
    o.AddComponent<engine::FadeGroup>().blocksInput = true;
    o.AddComponent<engine::UiImage>().color = {0.02f, 0.03f, 0.07f, dim};
    root = &o;
  }, &parent);
  return *root;
}

}  // namespace game::look
