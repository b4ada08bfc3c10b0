#include "game/content/course_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/math.h"

namespace game::content {

namespace {

float Smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

struct ArcFrame {
  glm::vec3 centre;  // road centre line
  glm::vec3 right;   // across the road, levelled
};

// The centre line at fraction t of the turn. The bank eases in over the first quarter
// and out over the last, so the section meets flat pieces flush at both ends.
ArcFrame Arc(const PieceData& c, float t, float& bankOut) {
  const float s = c.angle < 0.0f ? -1.0f : 1.0f;
  const float phi = glm::radians(std::fabs(c.angle)) * t;
  const float r = c.radius;
  ArcFrame f;
  f.centre = {s * r - s * r * std::cos(phi), c.rise * Smooth(t), r * std::sin(phi)};
  f.right = {std::cos(phi), 0.0f, -s * std::sin(phi)};
  bankOut = c.bank * Smooth(std::min(t, 1.0f - t) * 4.0f);
  return f;
}

}  // namespace

void Box3::Add(glm::vec3 p) {
  lo = glm::min(lo, p);
  hi = glm::max(hi, p);
}

glm::vec3 CurveEnd(const PieceData& curve) {
  float bank = 0.0f;
  return Arc(curve, 1.0f, bank).centre;
}

engine::MeshData CurveMesh(const PieceData& c) {
  const int segments = std::max(2, static_cast<int>(std::ceil(std::fabs(c.angle) / 2.0f)));
  const float s = c.angle < 0.0f ? -1.0f : 1.0f;
  const float half = c.width * 0.5f;
  engine::MeshData m;
  // Four rings a segment: top left, top right, bottom right, bottom left; each face
  // gets its own vertices so the edges stay sharp.
  std::vector<std::array<glm::vec3, 4>> rings;
  float along = 0.0f;
  std::vector<float> vs;
  glm::vec3 last{0.0f};
  for (int i = 0; i <= segments; ++i) {
    float bank = 0.0f;
    const float t = static_cast<float>(i) / static_cast<float>(segments);
    ArcFrame f = Arc(c, t, bank);
    const float lift = half * std::tan(glm::radians(bank));
    // Inner edge (towards the turn's centre) down, outer edge up.
    const glm::vec3 left = f.centre - f.right * half + glm::vec3(0, s * lift, 0);
    const glm::vec3 right = f.centre + f.right * half - glm::vec3(0, s * lift, 0);
    const glm::vec3 down(0.0f, -c.thickness, 0.0f);
    rings.push_back({left, right, right + down, left + down});
    if (i > 0) along += glm::length(f.centre - last);
    last = f.centre;
    vs.push_back(along / std::max(c.width, 0.01f));
  }
  // Faces: top (0-1), right side (1-2), bottom (2-3), left side (3-0).
  for (int face = 0; face < 4; ++face) {
    const int a = face, b = (face + 1) % 4;
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int i = 0; i <= segments; ++i) {
      m.positions.push_back(rings[i][a]);
      m.positions.push_back(rings[i][b]);
      m.uvs.push_back({0.0f, vs[i]});
      m.uvs.push_back({1.0f, vs[i]});
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t p = base + 2 * static_cast<std::uint32_t>(i);
      // Seen from outside, counter-clockwise in our left-handed frame.
      m.indices.insert(m.indices.end(), {p, p + 2, p + 1, p + 1, p + 2, p + 3});
    }
  }
  // End caps.
  for (int end = 0; end < 2; ++end) {
    const auto& r = rings[end == 0 ? 0 : segments];
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int k = 0; k < 4; ++k) {
      m.positions.push_back(r[k]);
      m.uvs.push_back({k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f});
    }
    if (end == 0) m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  // Outward normals follow the winding: check the top faces up and flip if needed.
  const glm::vec3 a = m.positions[m.indices[0]], b = m.positions[m.indices[1]], cc = m.positions[m.indices[2]];
  if (glm::cross(cc - a, b - a).y < 0.0f) engine::FlipWinding(m);
  engine::RecalculateNormals(m);
  return m;
}

Box3 PieceBounds(const PieceData& p) {
  const glm::quat rot = engine::math::Euler(p.rotation.x, p.rotation.y, p.rotation.z);
  Box3 local;
  if (p.type == "box") {
    local.Add(-p.size * 0.5f);
    local.Add(p.size * 0.5f);
  } else if (p.type == "ramp") {
    local.Add({-p.width * 0.5f, 0.0f, -p.length * 0.5f});
    local.Add({p.width * 0.5f, p.height, p.length * 0.5f});
  } else if (p.type == "cylinder" || p.type == "capsule") {
    local.Add({-p.radius, -p.height * 0.5f, -p.radius});
    local.Add({p.radius, p.height * 0.5f, p.radius});
  } else if (p.type == "sphere") {
    local.Add(glm::vec3(-p.radius));
    local.Add(glm::vec3(p.radius));
  } else if (p.type == "curve") {
    for (const glm::vec3& v : CurveMesh(p).positions) local.Add(v);
  }
  Box3 out;
  if (local.Empty()) return out;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 c((corner & 1) ? local.hi.x : local.lo.x, (corner & 2) ? local.hi.y : local.lo.y,
                      (corner & 4) ? local.hi.z : local.lo.z);
    out.Add(p.position + rot * c);
  }
  return out;
}

}  // namespace game::content
