// Meshes from caller arrays: bad input is refused with a message naming the fault;
// winding and computed normals follow our convention.
#include "engine/render/mesh_data.h"

#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

// A quad in x-y facing -z: seen from a camera on -z looking +z, top-left, bottom-left,
// bottom-right runs counter-clockwise.
MeshArrays Quad() {
  // Only positions and indices are filled in, so normals have to be computed unless a test adds
  // its own.
  MeshArrays a;
  a.positions = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
  // The two triangles share the diagonal from vertex 0 to vertex 2.
  a.indices = {0, 3, 2, 0, 2, 1};
  return a;
}

TEST(MeshFromArraysTest, RefusesBadArraysNamingTheFault) {
  struct Case {
    const char* name;
    std::function<void(MeshArrays&)> damage;
    const char* expected;  // part of the error text
  };
  // Each row breaks one thing in a good quad. The first overwrites the index at position 4 with 9
  // while the vertices run from 0 to 3; the second makes 7 indices, which leaves one over after
  // two triangles.
  const Case cases[] = {
      {"index past the end", [](MeshArrays& a) { a.indices[4] = 9; }, "index 4 is 9, past the last vertex (4 vertices)"},
      {"partial triangle", [](MeshArrays& a) { a.indices.push_back(0); }, "not a multiple of 3"},
      {"normals count", [](MeshArrays& a) { a.normals = {{0, 0, -1}}; }, "1 normals for 4 vertices"},
      {"uv count", [](MeshArrays& a) { a.uvs = {{0, 0}, {1, 0}}; }, "2 uvs for 4 vertices"},
      {"colour count", [](MeshArrays& a) { a.colors = {{1, 1, 1, 1}}; }, "1 colours for 4 vertices"},
      {"no vertices", [](MeshArrays& a) { a.positions.clear(); }, "no vertices"},
      {"no triangles", [](MeshArrays& a) { a.indices.clear(); }, "no triangles"},
      {"NaN position",
       [](MeshArrays& a) { a.positions[2].y = std::numeric_limits<float>::quiet_NaN(); },
       "vertex 2 has a non-finite position"},
  };
  for (const Case& c : cases) {
    MeshArrays a = Quad();
    // The damage is done to a fresh quad each time, so the message can only come from this row's
    // fault.
    c.damage(a);
    std::string error;
    EXPECT_FALSE(MeshFromArrays(a, &error).has_value()) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
}

TEST(MeshFromArraysTest, ComputedNormalsFollowOurWinding) {
  std::optional<MeshData> m = MeshFromArrays(Quad());
  ASSERT_TRUE(m.has_value());
  for (const glm::vec3& n : m->normals) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 0, -1)), 0.0f, 1e-6f);

  MeshArrays cw = Quad();
  // The same indices are now declared clockwise, so the last two of each triangle must be swapped
  // to reach our winding: 0,3,2 becomes 0,2,3 and 0,2,1 becomes 0,1,2. The computed normals turn
  // round with them, from -z to +z.
  cw.winding = Winding::Clockwise;
  std::optional<MeshData> flipped = MeshFromArrays(cw);
  ASSERT_TRUE(flipped.has_value());
  for (const glm::vec3& n : flipped->normals) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 0, 1)), 0.0f, 1e-6f);
  EXPECT_EQ(flipped->indices, (std::vector<std::uint32_t>{0, 2, 3, 0, 1, 2}));
}

TEST(MeshFromArraysTest, KeepsGivenNormalsNormalised) {
  MeshArrays a = Quad();
  // Length 3 along -z must come back as length 1 in the same direction.
  a.normals.assign(4, glm::vec3(0, 0, -3));
  std::optional<MeshData> m = MeshFromArrays(a);
  ASSERT_TRUE(m.has_value());
  EXPECT_FLOAT_EQ(m->normals[0].z, -1.0f);
}

TEST(MeshDataTest, SmoothNormalsAreAreaWeighted) {
  // Two triangles sharing vertex 0: a large one facing -z and a small one facing +x.
  MeshData m;
  m.positions = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  // The edge cross products at vertex 0 are 100 long towards -z and 1 long towards +x, twice the
  // areas. Their sum, normalised, is about (0.01, 0, -1); an unweighted average would make x and
  // -z equal and fail the factor of 50 below.
  m.indices = {0, 2, 1, 0, 3, 4};
  RecalculateNormals(m);
  const glm::vec3 n = m.normals[0];
  EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
  EXPECT_LT(n.z, 0.0f);
  EXPECT_GT(n.x, 0.0f);
  EXPECT_GT(-n.z, n.x * 50.0f);  // areas are 50 and 0.5
}

TEST(BoundsTest, TransformedBoxHoldsTheRotatedCorners) {
  const Bounds b{{-1, -2, -3}, {1, 2, 3}};
  glm::mat4 m(1.0f);
  m[3] = glm::vec4(10, 0, 0, 1);
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  // glm matrices are stored by column, so these two columns are where the x and z axes land: a
  // turn of 0.5 radians about y, on top of the shift by 10 in x.
  m[0] = glm::vec4(c, 0, -s, 0);
  m[2] = glm::vec4(s, 0, c, 0);
  const Bounds t = b.Transformed(m);
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the sign on x, y and z, which covers the 8 corners.
    const glm::vec3 corner(i & 1 ? 1 : -1, i & 2 ? 2 : -2, i & 4 ? 3 : -3);
    const glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
    // Extreme corners lie right on the faces of the new box, so each is nudged towards the centre
    // to keep rounding from putting it outside.
    EXPECT_TRUE(t.Contains(p + glm::sign(t.Center() - p) * 1e-5f)) << i;
  }
  EXPECT_NEAR(t.Center().x, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
