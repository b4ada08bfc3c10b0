#pragma once
// Small value types of the interface layer: rectangles, 2D affine transforms, colours.
// Screen and canvas coordinates put the origin at the top-left corner with y pointing
// down, the same as window pixels.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cstdint>

namespace engine {

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;

  float left() const { return x; }
  float top() const { return y; }
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + w, y + h}; }
  glm::vec2 size() const { return {w, h}; }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool empty() const { return w <= 0 || h <= 0; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  // Touching edges do not count as overlap.
  bool Overlaps(const UiRect& o) const {
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  bool ContainsRect(const UiRect& o, float tolerance = 0.0f) const {
    return o.x >= x - tolerance && o.y >= y - tolerance && o.right() <= right() + tolerance &&
           o.bottom() <= bottom() + tolerance;
  }
  static UiRect FromMinMax(glm::vec2 a, glm::vec2 b) { return {a.x, a.y, b.x - a.x, b.y - a.y}; }
  UiRect Intersect(const UiRect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

// p' = ex * p.x + ey * p.y + t
struct Affine2 {
  glm::vec2 ex{1, 0};
  glm::vec2 ey{0, 1};
  glm::vec2 t{0, 0};

  glm::vec2 Apply(glm::vec2 p) const { return ex * p.x + ey * p.y + t; }
  glm::vec2 ApplyVector(glm::vec2 v) const { return ex * v.x + ey * v.y; }
  Affine2 operator*(const Affine2& o) const { return {ApplyVector(o.ex), ApplyVector(o.ey), Apply(o.t)}; }
  float Determinant() const { return ex.x * ey.y - ey.x * ex.y; }
  // Uniform scale an area would see (sqrt of |det|).
  float Scale() const;
  bool AxisAligned() const { return ex.y == 0.0f && ey.x == 0.0f; }
  Affine2 Inverse() const;

  static Affine2 Translate(glm::vec2 v) { return {{1, 0}, {0, 1}, v}; }
  static Affine2 Scaling(glm::vec2 s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
  // Counter-clockwise on screen for positive degrees (y points down on screen).
  static Affine2 Rotation(float degrees);
};

// Axis-aligned bounds of a local rectangle [0,size] mapped by `m`.
UiRect TransformedBounds(const Affine2& m, glm::vec2 size);

using UiColor = glm::vec4;  // straight (not premultiplied) RGBA, 0..1

// 0xRRGGBB with an alpha 0..1.
constexpr UiColor Rgb(std::uint32_t hex, float alpha = 1.0f) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(hex & 0xFF) / 255.0f, alpha};
}

}  // namespace engine
