/*
 * Rasterises shapes by asking a distance function at each pixel centre and turning the answer into
 * coverage. Fill blends a colour over the buffer by that coverage, Erase lowers the alpha by it,
 * and ToTexture converts the float pixels to 8-bit RGBA. Calls take effect in order, so a later
 * Fill lies over earlier ones.
 */
#include "engine/ui/sprite_painter.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {

SpritePainter::SpritePainter(int width, int height, UiColor clear)
    : w_(std::max(1, width)), h_(std::max(1, height)), px_(static_cast<std::size_t>(w_ * h_), clear) {}

void SpritePainter::Fill(const Shape& shape, UiColor color, float softness) {
  Fill(shape, [color](glm::vec2) { return color; }, softness);
}

void SpritePainter::Fill(const Shape& shape, const Paint& paint, float softness) {
  float soft = std::max(softness, 1e-3f);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Coverage falls from 1 to 0 over a band `soft` wide, centred on the edge: at softness 1, a
      // pixel 0.25 inside gets 0.75 and one 0.25 outside gets 0.25.
      float cover = std::clamp(0.5f - shape(p) / soft, 0.0f, 1.0f);
      if (cover <= 0) continue;
      UiColor src = paint(p);
      float a = src.a * cover;
      UiColor& dst = px_[static_cast<std::size_t>(y * w_ + x)];
      float outA = a + dst.a * (1 - a);
      // Pixels hold straight alpha, so the alpha-weighted sum is divided by the new alpha again;
      // without that, soft edges would darken.
      glm::vec3 rgb = outA > 0 ? (glm::vec3(src) * a + glm::vec3(dst) * dst.a * (1 - a)) / outA : glm::vec3(src);
      if (dst.a <= 0) rgb = glm::vec3(src);
      dst = UiColor(rgb, outA);
    }
}

void SpritePainter::Erase(const Shape& shape, float softness) {
  float soft = std::max(softness, 1e-3f);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      float cover = std::clamp(0.5f - shape(p) / soft, 0.0f, 1.0f);
      px_[static_cast<std::size_t>(y * w_ + x)].a *= 1 - cover;
    }
}

UiTexture SpritePainter::ToTexture() const {
  UiTexture t;
  t.width = w_;
  t.height = h_;
  t.format = UiPixelFormat::Rgba8;
  t.pixels.resize(px_.size() * 4);
  for (std::size_t i = 0; i < px_.size(); ++i)
    for (int c = 0; c < 4; ++c)
      t.pixels[i * 4 + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(px_[i][c], 0.0f, 1.0f) * 255.0f));
  return t;
}

float SpritePainter::Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

float SpritePainter::RoundedBox(glm::vec2 p, glm::vec2 c, glm::vec2 half, float r) {
  // Symmetry folds the point into one quadrant, and q measures it from the centre of the corner
  // arc. The length term counts outside that centre, the min term inside it.
  glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float SpritePainter::Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
  // Fewer than three points enclose nothing; the huge distance leaves the pixel uncovered.
  if (v.size() < 3) return 1e9f;
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    glm::vec2 e = v[j] - v[i], w = p - v[i];
    glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // An edge that spans the point's height and passes on one side of it flips the sign. An odd
    // number of flips means inside, whichever way the points wind.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SpritePainter::Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
  glm::vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

float SpritePainter::Ring(glm::vec2 p, glm::vec2 c, float r, float half) {
  return std::fabs(glm::length(p - c) - r) - half;
}

}  // namespace engine
