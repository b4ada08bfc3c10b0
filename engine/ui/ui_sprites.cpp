#include "engine/ui/ui_sprites.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/sprite_painter.h"

namespace engine {

UiSprite UiSprites::RoundedRect(int radius) {
  radius = std::clamp(radius, 1, 256);
  auto key = std::make_pair(0, radius);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  int side = radius * 2 + 4;
  SpritePainter p(side, side);
  float h = static_cast<float>(side) * 0.5f;
  p.Fill([&](glm::vec2 q) { return SpritePainter::RoundedBox(q, {h, h}, {h - 1, h - 1}, static_cast<float>(radius)); },
         UiColor{1, 1, 1, 1});
  float b = static_cast<float>(radius + 1);
  UiSprite s = Pack(p.ToTexture(), {b, b, b, b});
  return cache_[key] = s;
}

UiSprite UiSprites::Shadow(int radius, int blur) {
  radius = std::clamp(radius, 0, 256);
  blur = std::clamp(blur, 1, 128);
  auto key = std::make_pair(1 + blur, radius);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  int side = (radius + blur) * 2 + 4;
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
  float b = static_cast<float>(radius + blur + 2);
  UiSprite s = Pack(p.ToTexture(), {b, b, b, b});
  return cache_[key] = s;
}

UiSprite UiSprites::Disc() {
  auto key = std::make_pair(-1, 0);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  SpritePainter p(128, 128);
  p.Fill([](glm::vec2 q) { return SpritePainter::Circle(q, {64, 64}, 63); }, UiColor{1, 1, 1, 1});
  UiSprite s = Pack(p.ToTexture());
  return cache_[key] = s;
}

UiSprite UiSprites::Ring(int thickness) {
  thickness = std::clamp(thickness, 1, 60);
  auto key = std::make_pair(-2, thickness);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  SpritePainter p(128, 128);
  float half = static_cast<float>(thickness) * 0.5f;
  p.Fill([&](glm::vec2 q) { return SpritePainter::Ring(q, {64, 64}, 63 - half, half); }, UiColor{1, 1, 1, 1});
  UiSprite s = Pack(p.ToTexture());
  return cache_[key] = s;
}

UiSprite UiSprites::Pack(const UiTexture& pic, glm::vec4 border) {
  constexpr int kPad = 2;  // transparent gap, so filtering never reaches a neighbour
  if (pic.format != UiPixelFormat::Rgba8 || pic.width + 2 * kPad > kPageSize || pic.height + 2 * kPad > kPageSize)
    return textures_.WholeSprite(textures_.Add(pic), border);
  int w = pic.width + kPad, h = pic.height + kPad;
  Page* page = pages_.empty() ? nullptr : &pages_.back();
  if (page && page->x + w + kPad > kPageSize) {  // next row
    page->x = 0;
    page->y += page->rowHeight;
    page->rowHeight = 0;
  }
  if (!page || page->y + h + kPad > kPageSize) {
    UiTexture t;
    t.width = t.height = kPageSize;
    t.format = UiPixelFormat::Rgba8;
    t.pixels.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
    for (std::size_t i = 0; i < t.pixels.size(); i += 4) t.pixels[i] = t.pixels[i + 1] = t.pixels[i + 2] = 255;
    pages_.push_back({textures_.Add(std::move(t)), 0, 0, 0});
    page = &pages_.back();
  }
  int px = page->x + kPad, py = page->y + kPad;
  UiTexture* tex = textures_.Edit(page->texture);
  if (!tex) return {};
  for (int row = 0; row < pic.height; ++row)
    std::copy_n(pic.pixels.begin() + static_cast<std::ptrdiff_t>(row * pic.width * 4), pic.width * 4,
                tex->pixels.begin() + static_cast<std::ptrdiff_t>(((py + row) * kPageSize + px) * 4));
  page->x += w;
  page->rowHeight = std::max(page->rowHeight, h);
  UiSprite s;
  s.texture = page->texture;
  float inv = 1.0f / static_cast<float>(kPageSize);
  s.uv = {static_cast<float>(px) * inv, static_cast<float>(py) * inv, static_cast<float>(px + pic.width) * inv,
          static_cast<float>(py + pic.height) * inv};
  s.pixelSize = {static_cast<float>(pic.width), static_cast<float>(pic.height)};
  s.border = border;
  return s;
}

UiSprite UiSprites::Cached(const std::string& key, const std::function<UiTexture()>& paint, glm::vec4 border) {
  if (auto it = named_.find(key); it != named_.end()) return it->second;
  UiSprite s = Pack(paint(), border);
  return named_[key] = s;
}

}  // namespace engine
