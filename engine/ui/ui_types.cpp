/*
 * Holds the transform maths that takes more than a line, and the bounds of a mapped rectangle.
 */
#include "engine/ui/ui_types.h"

#include <glm/common.hpp>

#include <cmath>

namespace engine {

float Affine2::Scale() const { return std::sqrt(std::fabs(Determinant())); }

Affine2 Affine2::Inverse() const {
  float det = Determinant();
  // A scale of 0 has no inverse; this result sends every point to (0, 0).
  if (det == 0.0f) return {{0, 0}, {0, 0}, {0, 0}};
  float inv = 1.0f / det;
  Affine2 r;
  r.ex = glm::vec2(ey.y, -ex.y) * inv;
  r.ey = glm::vec2(-ey.x, ex.x) * inv;
  // With scale 2 and t (10, 0), this gives (-5, 0).
  r.t = -(r.ex * t.x + r.ey * t.y);
  return r;
}

Affine2 Affine2::Rotation(float degrees) {
  float a = degrees * 3.14159265358979f / 180.0f;
  float c = std::cos(a), s = std::sin(a);
  // y down: a counter-clockwise turn sends +x towards -y.
  return {{c, -s}, {s, c}, {0, 0}};
}

UiRect TransformedBounds(const Affine2& m, glm::vec2 size) {
  // Rotation can put any corner outermost, so all four are mapped.
  glm::vec2 p[4] = {m.Apply({0, 0}), m.Apply({size.x, 0}), m.Apply({0, size.y}), m.Apply(size)};
  glm::vec2 lo = p[0], hi = p[0];
  for (auto& q : p) {
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  return UiRect::FromMinMax(lo, hi);
}

}  // namespace engine
