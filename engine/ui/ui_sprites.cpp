/*
 * Paints stock shapes on first request and packs them in rows on shared atlas pages. Each shape
 * method clamps its arguments, looks in the cache, and otherwise goes through Place and Reserve,
 * which picks the position and copies the pixels. With painting off the same path runs without
 * pixels, so positions and sizes come out alike. Places are not given back: a page only fills up,
 * and only the last page is tried for a new picture.
 */
#include "engine/ui/ui_sprites.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/sprite_painter.h"

namespace engine {

UiSprite UiSprites::RoundedRect(int radius) {
  // Clamped before the key is made, so radius 0 and radius 1 share one cached sprite.
  radius = std::clamp(radius, 1, 256);
  auto key = std::make_pair(0, radius);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // Radius 8 gives a side of 20 and borders of 9, leaving 2 pixels in the middle to stretch. The
  // shape stops 1 pixel short of the picture's edge, which leaves room for its smoothed outline.
  int side = radius * 2 + 4;
  float b = static_cast<float>(radius + 1);
  UiSprite s = Place(side, side, {b, b, b, b}, [&] {
    SpritePainter p(side, side);
    float h = static_cast<float>(side) * 0.5f;
    p.Fill([&](glm::vec2 q) { return SpritePainter::RoundedBox(q, {h, h}, {h - 1, h - 1}, static_cast<float>(radius)); },
           UiColor{1, 1, 1, 1});
    return p.ToTexture();
  });
  return cache_[key] = s;
}

UiSprite UiSprites::Shadow(int radius, int blur) {
  radius = std::clamp(radius, 0, 256);
  blur = std::clamp(blur, 1, 128);
  // Blur is at least 1, so shadow keys start at 2 and cannot meet the 0, -1 and -2 used by the
  // other shapes in the same map.
  auto key = std::make_pair(1 + blur, radius);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  int side = (radius + blur) * 2 + 4;
  float b = static_cast<float>(radius + blur + 2);
  UiSprite s = Place(side, side, {b, b, b, b}, [&] {
    SpritePainter p(side, side, {0, 0, 0, 0});
    float h = static_cast<float>(side) * 0.5f;
    float inner = h - 2 - static_cast<float>(blur);
    float fb = static_cast<float>(blur);
    p.Fill(
        [&](glm::vec2 q) {
          float d = SpritePainter::RoundedBox(q, {h, h}, {inner, inner}, static_cast<float>(radius));
          // Smooth falloff from the edge of the shape outward over `blur` pixels.
          float t = std::clamp((d + fb * 0.5f) / (fb * 1.5f), 0.0f, 1.0f);
          float a = 1 - t * t * (3 - 2 * t);
          return 0.5f - a;  // a distance that Fill turns into coverage a
        },
        UiColor{0, 0, 0, 1});
    return p.ToTexture();
  });
  return cache_[key] = s;
}

UiSprite UiSprites::Disc() {
  auto key = std::make_pair(-1, 0);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  UiSprite s = Place(128, 128, {0, 0, 0, 0}, [] {
    SpritePainter p(128, 128);
    p.Fill([](glm::vec2 q) { return SpritePainter::Circle(q, {64, 64}, 63); }, UiColor{1, 1, 1, 1});
    return p.ToTexture();
  });
  return cache_[key] = s;
}

UiSprite UiSprites::Ring(int thickness) {
  thickness = std::clamp(thickness, 1, 60);
  auto key = std::make_pair(-2, thickness);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  UiSprite s = Place(128, 128, {0, 0, 0, 0}, [&] {
    SpritePainter p(128, 128);
    // The centre line moves inward with the thickness, so the outer edge stays at radius 63:
    // thickness 10 covers 53 to 63.
    float half = static_cast<float>(thickness) * 0.5f;
    p.Fill([&](glm::vec2 q) { return SpritePainter::Ring(q, {64, 64}, 63 - half, half); }, UiColor{1, 1, 1, 1});
    return p.ToTexture();
  });
  return cache_[key] = s;
}

UiSprite UiSprites::Place(int w, int h, glm::vec4 border, const std::function<UiTexture()>& paint) {
  // The painter is not called here, so w and h must equal the size it would paint, or the layout
  // would differ between the two modes.
  if (!painting_) return Reserve(w, h, border, nullptr);
  return Pack(paint(), border);
}

UiSprite UiSprites::Pack(const UiTexture& pic, glm::vec4 border) {
  return Reserve(pic.width, pic.height, border, painting_ ? &pic : nullptr);
}

// Finds the place of a w x h picture and copies `pic` there (null: layout only).
UiSprite UiSprites::Reserve(int width, int height, glm::vec4 border, const UiTexture* pic) {
  constexpr int kPad = 2;  // transparent gap, so filtering never reaches a neighbour
  // The largest side that fits a page is 1020 pixels, since 1020 plus a gap on both sides is 1024.
  // A coverage picture cannot share the RGBA page either.
  const bool own = (pic && pic->format != UiPixelFormat::Rgba8) || width + 2 * kPad > kPageSize ||
                   height + 2 * kPad > kPageSize;
  if (own && pic) return textures_.WholeSprite(textures_.Add(*pic), border);
  if (own) {  // too large for a page, and not painted: a placeholder of its size
    UiTexture t;
    t.width = t.height = 1;
    t.pixels = {255, 255, 255, 255};
    UiSprite s = textures_.WholeSprite(textures_.Add(std::move(t)), border);
    s.pixelSize = {static_cast<float>(width), static_cast<float>(height)};
    return s;
  }
  int w = width + kPad, h = height + kPad;
  Page* page = pages_.empty() ? nullptr : &pages_.back();
  // A 128 pixel sprite advances x by 130, so seven fit in a row; the eighth would need 910 + 132
  // pixels. The new row starts below the tallest sprite of the old one.
  if (page && page->x + w + kPad > kPageSize) {  // next row
    page->x = 0;
    page->y += page->rowHeight;
    page->rowHeight = 0;
  }
  if (!page || page->y + h + kPad > kPageSize) {
    UiTexture t;
    if (painting_) {
      t.width = t.height = kPageSize;
      t.format = UiPixelFormat::Rgba8;
      t.pixels.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
      // White with alpha 0, so filtering at a sprite's edge fades the alpha without darkening the
      // colour.
      for (std::size_t i = 0; i < t.pixels.size(); i += 4) t.pixels[i] = t.pixels[i + 1] = t.pixels[i + 2] = 255;
    } else {
      t.width = t.height = 1;  // sampled by nobody; white if it ever is
      t.pixels = {255, 255, 255, 255};
    }
    pages_.push_back({textures_.Add(std::move(t)), 0, 0, 0});
    page = &pages_.back();
  }
  int px = page->x + kPad, py = page->y + kPad;
  if (pic) {
    UiTexture* tex = textures_.Edit(page->texture);
    if (!tex) return {};
    // A page made while painting was off is 1x1 and has no room for the rows; the sprite then just
    // gets its place.
    if (tex->width == kPageSize) {
      for (int row = 0; row < height; ++row)
        std::copy_n(pic->pixels.begin() + static_cast<std::ptrdiff_t>(row * width * 4), width * 4,
                    tex->pixels.begin() + static_cast<std::ptrdiff_t>(((py + row) * kPageSize + px) * 4));
    }
  }
  page->x += w;
  page->rowHeight = std::max(page->rowHeight, h);
  UiSprite s;
  s.texture = page->texture;
  float inv = 1.0f / static_cast<float>(kPageSize);
  s.uv = {static_cast<float>(px) * inv, static_cast<float>(py) * inv, static_cast<float>(px + width) * inv,
          static_cast<float>(py + height) * inv};
  s.pixelSize = {static_cast<float>(width), static_cast<float>(height)};
  s.border = border;
  return s;
}

UiSprite UiSprites::Cached(const std::string& key, const std::function<UiTexture()>& paint, glm::vec4 border) {
  // The key alone decides: a later call with another painter or border gets the first sprite back.
  if (auto it = named_.find(key); it != named_.end()) return it->second;
  UiSprite s = Pack(paint(), border);  // painted even when painting is off: its size comes from it
  return named_[key] = s;
}

}  // namespace engine
