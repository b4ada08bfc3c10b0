#include "engine/render/primitives.h"

#include <algorithm>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

std::uint32_t AddVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Adds triangle (a, b, c) in our winding, ordering it by the vertices' own normals so
// every generator shares one rule. Degenerate triangles (at a pole) are dropped.
void AddTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::vec3 pa = m.positions[a];
  const glm::vec3 face = glm::cross(m.positions[c] - pa, m.positions[b] - pa);
  if (glm::dot(face, face) < 1e-20f) return;
  const glm::vec3 outward = m.normals[a] + m.normals[b] + m.normals[c];
  if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Quad of corners given in order around its edge; uvs (0,0) (1,0) (1,1) (0,1) follow them.
void AddQuad(MeshData& m, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal) {
  const std::uint32_t a = AddVertex(m, p0, normal, {0, 0});
  const std::uint32_t b = AddVertex(m, p1, normal, {1, 0});
  const std::uint32_t c = AddVertex(m, p2, normal, {1, 1});
  const std::uint32_t d = AddVertex(m, p3, normal, {0, 1});
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

bool SizesValid(const char* what, std::initializer_list<float> sizes) {
  for (float s : sizes) {
    if (!(s > 0.0f)) {
      log::Warning(std::string("render: ") + what + " with a size that is not positive: empty mesh");
      return false;
    }
  }
  return true;
}

// Grid of (rows + 1) x (segments + 1) vertices from a profile: for each row a radius
// around y, a height and the profile normal's (horizontal, vertical) parts.
struct ProfileRow {
  float radius;
  float y;
  float normalOut;  // horizontal part of the normal
  float normalUp;   // vertical part of the normal
  float v;
};

void AddRevolved(MeshData& m, const std::vector<ProfileRow>& rows, int segments) {
  const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
  for (const ProfileRow& row : rows) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float angle = u * glm::two_pi<float>();
      const float cx = std::cos(angle), cz = std::sin(angle);
      AddVertex(m, {row.radius * cx, row.y, row.radius * cz},
                glm::normalize(glm::vec3(row.normalOut * cx, row.normalUp, row.normalOut * cz)), {u, row.v});
    }
  }
  const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < rows.size(); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t i00 = base + r * stride + s, i01 = i00 + 1;
      const std::uint32_t i10 = i00 + stride, i11 = i10 + 1;
      AddTriangle(m, i00, i01, i11);
      AddTriangle(m, i00, i11, i10);
    }
  }
}

void AddCap(MeshData& m, float radius, float y, float normalY, int segments) {
  const std::uint32_t center = AddVertex(m, {0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f});
  const std::uint32_t first = static_cast<std::uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    const float angle = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
    const float cx = std::cos(angle), cz = std::sin(angle);
    AddVertex(m, {radius * cx, y, radius * cz}, {0, normalY, 0}, {0.5f + 0.5f * cx, 0.5f - 0.5f * cz});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
    AddTriangle(m, center, first + s, first + s + 1);
}

int ClampSegments(int n) { return std::clamp(n, 3, 256); }

}  // namespace

MeshData MakeBox(glm::vec3 size) {
  MeshData m;
  if (!SizesValid("box", {size.x, size.y, size.z})) return m;
  const glm::vec3 h = size * 0.5f;
  // Each face: corners from its top-left as seen from outside, so uv (0,0) sits top-left.
  AddQuad(m, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {0, 0, -1});  // front
  AddQuad(m, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {0, 0, 1});      // back
  AddQuad(m, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-1, 0, 0}); // left
  AddQuad(m, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {1, 0, 0});      // right
  AddQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});      // top
  AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0}); // bottom
  return m;
}

MeshData MakeRamp(float width, float length, float height) {
  MeshData m;
  if (!SizesValid("ramp", {width, length, height})) return m;
  const float x = width * 0.5f, y = height * 0.5f, z = length * 0.5f;
  const glm::vec3 slopeNormal = glm::normalize(glm::vec3(0.0f, length, -height));
  // Slope: from the low front edge up to the high back edge.
  AddQuad(m, {-x, y, z}, {x, y, z}, {x, -y, -z}, {-x, -y, -z}, slopeNormal);
  AddQuad(m, {x, y, z}, {-x, y, z}, {-x, -y, z}, {x, -y, z}, {0, 0, 1});        // back
  AddQuad(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});   // bottom
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec3 n(side, 0, 0);
    const std::uint32_t a = AddVertex(m, {side * x, -y, -z}, n, {side < 0 ? 1.0f : 0.0f, 1});
    const std::uint32_t b = AddVertex(m, {side * x, -y, z}, n, {side < 0 ? 0.0f : 1.0f, 1});
    const std::uint32_t c = AddVertex(m, {side * x, y, z}, n, {side < 0 ? 0.0f : 1.0f, 0});
    AddTriangle(m, a, b, c);
  }
  return m;
}

MeshData MakeCylinder(float radius, float height, int segments) {
  MeshData m;
  if (!SizesValid("cylinder", {radius, height})) return m;
  segments = ClampSegments(segments);
  const float h = height * 0.5f;
  AddRevolved(m, {{radius, h, 1, 0, 0}, {radius, -h, 1, 0, 1}}, segments);
  AddCap(m, radius, h, 1.0f, segments);
  AddCap(m, radius, -h, -1.0f, segments);
  return m;
}

MeshData MakeSphere(float radius, int segments, int rings) {
  MeshData m;
  if (!SizesValid("sphere", {radius})) return m;
  segments = ClampSegments(segments);
  rings = std::clamp(rings, 2, 256);
  std::vector<ProfileRow> rows;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = v * glm::pi<float>();
    rows.push_back({radius * std::sin(phi), radius * std::cos(phi), std::sin(phi), std::cos(phi), v});
  }
  AddRevolved(m, rows, segments);
  return m;
}

MeshData MakeCapsule(float radius, float height, int segments, int capRings) {
  MeshData m;
  if (!SizesValid("capsule", {radius, height})) return m;
  segments = ClampSegments(segments);
  capRings = std::clamp(capRings, 1, 128);
  height = std::max(height, 2.0f * radius);
  const float centre = height * 0.5f - radius;  // height of each cap's centre
  std::vector<ProfileRow> rows;
  // Top cap from the pole to the equator, then the bottom cap from its equator to its
  // pole; the step between the two equators is the straight middle.
  for (int half = 0; half < 2; ++half) {
    for (int r = 0; r <= capRings; ++r) {
      const float phi = (static_cast<float>(half) + static_cast<float>(r) / static_cast<float>(capRings)) *
                        glm::half_pi<float>();
      const float y = radius * std::cos(phi) + (half == 0 ? centre : -centre);
      rows.push_back({radius * std::sin(phi), y, std::sin(phi), std::cos(phi), 0.5f - y / height});
    }
  }
  AddRevolved(m, rows, segments);
  return m;
}

MeshData MakePlane(float width, float length, glm::vec2 uvTiling, int subdivisions) {
  MeshData m;
  if (!SizesValid("plane", {width, length})) return m;
  const int n = std::clamp(subdivisions, 1, 512);
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float fx = static_cast<float>(i) / static_cast<float>(n);
      const float fz = static_cast<float>(j) / static_cast<float>(n);
      // Far edge (+z) is the top of the image.
      AddVertex(m, {(fx - 0.5f) * width, 0.0f, (fz - 0.5f) * length}, {0, 1, 0},
                {fx * uvTiling.x, (1.0f - fz) * uvTiling.y});
    }
  }
  const std::uint32_t stride = static_cast<std::uint32_t>(n + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
      const std::uint32_t a = j * stride + i, b = a + 1, c = a + stride + 1, d = a + stride;
      AddTriangle(m, a, b, c);
      AddTriangle(m, a, c, d);
    }
  }
  return m;
}

}  // namespace engine
