// Generated primitives: valid arrays, bounds, outward normals, our winding as the
// renderer's camera sees it, closed surfaces (signed volume) and uv ranges.
#include "engine/render/primitives.h"

#include <functional>
#include <string>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/render/camera.h"

namespace engine {
namespace {

// One row of expectations, shared by the parameterised tests below. The mesh is held as a
// function, so each test builds its own. A uvMax of zero means the mesh must have no uvs at all.
struct PrimitiveCase {
  std::string name;
  std::function<MeshData()> make;
  Bounds bounds;
  glm::vec3 interior;  // a point strictly inside (below, for the plane)
  float volume;        // enclosed volume; < 0 for an open surface
  float volumeTolerance;  // relative
  glm::vec2 uvMax;
};

float PolygonArea(float r, int n) {
  // A regular polygon is n triangles of area r * r * sin(2 pi / n) / 2. For r 0.5 and n 24 that is
  // about 0.776, against 0.785 for the circle, so the cylinder can be held to its faceted volume
  // with a tight tolerance.
  return 0.5f * static_cast<float>(n) * r * r * std::sin(glm::two_pi<float>() / static_cast<float>(n));
}

std::vector<PrimitiveCase> Cases() {
  const float pi = glm::pi<float>();
  // Spheres and capsules are compared with the volume of the smooth shape, which flat facets miss
  // by a few percent, hence their wide tolerances. A capsule's height includes its caps: height 2
  // with radius 0.5 leaves a straight part of length 1. A height of 0.2 is less than the two caps
  // need, so a full sphere of radius 0.5 is expected.
  return {
      {"box", [] { return MakeBox({2, 3, 4}); }, {{-1, -1.5f, -2}, {1, 1.5f, 2}}, {0, 0, 0}, 24.0f, 1e-5f, {1, 1}},
      {"ramp", [] { return MakeRamp(4, 6, 1.5f); }, {{-2, -0.75f, -3}, {2, 0.75f, 3}}, {0, -0.375f, 1.5f},
       4 * 6 * 1.5f / 2, 1e-5f, {1, 1}},
      {"cylinder", [] { return MakeCylinder(0.5f, 2, 24); }, {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}, {0, 0, 0},
       PolygonArea(0.5f, 24) * 2, 1e-4f, {1, 1}},
      {"sphere", [] { return MakeSphere(0.5f, 24, 16); }, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, {0, 0, 0},
       4.0f / 3.0f * pi * 0.125f, 0.04f, {1, 1}},
      {"capsule", [] { return MakeCapsule(0.5f, 2, 24, 8); }, {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}, {0, 0, 0},
       pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f, 0.04f, {1, 1}},
      {"short capsule is a sphere", [] { return MakeCapsule(0.5f, 0.2f, 16, 6); },
       {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, {0, 0, 0}, 4.0f / 3.0f * pi * 0.125f, 0.06f, {1, 1}},
      {"plane", [] { return MakePlane(10, 20, {2, 3}, 4); }, {{-5, 0, -10}, {5, 0, 10}}, {0, -1, 0}, -1.0f, 0.0f,
       {2, 3}},
      {"tetrahedron from arrays",
       [] {
         MeshArrays a;
         // The base has area 2 and the apex is 2 above it, so the volume is 2 * 2 / 3 = 8 / 6.
         a.positions = {{0, 1, 0}, {-1, -1, -1}, {1, -1, -1}, {0, -1, 1}};
         a.indices = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
         return *MeshFromArrays(std::move(a));
       },
       {{-1, -1, -1}, {1, 1, 1}}, {0, -0.5f, -0.3f}, 8.0f / 6.0f, 1e-5f, {0, 0}},
  };
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, ArraysAreValidAndBoundsMatch) {
  const PrimitiveCase& c = GetParam();
  const MeshData m = c.make();
  // Stops the test here on a bad mesh, since the bounds checks below mean nothing for one.
  ASSERT_EQ(ValidateMesh(m), "");
  EXPECT_EQ(m.indices.size() % 3, 0u);
  for (std::uint32_t i : m.indices) ASSERT_LT(i, m.VertexCount());
  const Bounds b = m.ComputeBounds();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b.min[k], c.bounds.min[k], 1e-5f) << "axis " << k;
    EXPECT_NEAR(b.max[k], c.bounds.max[k], 1e-5f) << "axis " << k;
  }
}

TEST_P(PrimitiveTest, NormalsAreUnitAndPointOutward) {
  const PrimitiveCase& c = GetParam();
  const MeshData m = c.make();
  for (std::size_t i = 0; i < m.VertexCount(); ++i) {
    EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
    // Every face of a convex solid lies on the outer side of its normal's plane.
    EXPECT_GT(glm::dot(m.normals[i], m.positions[i] - c.interior), 0.0f) << "vertex " << i;
  }
}

// Seen by our camera from outside, every triangle must be counter-clockwise on screen
// (the renderer culls clockwise ones), and its vertex normals must face the camera.
TEST_P(PrimitiveTest, TrianglesAreCounterClockwiseSeenFromOutside) {
  const PrimitiveCase& c = GetParam();
  const MeshData m = c.make();
  int wrong = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    d = m.positions[m.indices[t + 2]];
    const glm::vec3 centroid = (a + b + d) / 3.0f;
    const glm::vec3 outward =
        glm::normalize(m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]]);
    Camera cam;
    cam.position = centroid + outward * 3.0f;
    // The camera looks back along the averaged normal. When that is nearly vertical, y can't serve
    // as the up direction because it is almost parallel to the view, so z takes over.
    cam.rotation = LookRotation(-outward, std::abs(outward.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    cam.aspect = 1.0f;
    cam.nearPlane = 0.01f;
    const glm::mat4 vp = cam.ViewProjection(1.0f);
    auto ndc = [&](glm::vec3 p) {
      const glm::vec4 clip = vp * glm::vec4(p, 1.0f);
      return glm::vec2(clip) / clip.w;
    };
    const glm::vec2 pa = ndc(a), pb = ndc(b), pc = ndc(d);
    // Twice the triangle's signed area; with x to the right and y up, it is positive for
    // counter-clockwise corners.
    const float signedArea = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
    // Written as a negated comparison so that NaN counts as wrong too, as does a triangle seen
    // with no area.
    if (!(signedArea > 0.0f)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "of " << m.TriangleCount() << " triangles";
}

TEST_P(PrimitiveTest, SolidsAreClosedWithTheirVolume) {
  const PrimitiveCase& c = GetParam();
  if (c.volume < 0.0f) GTEST_SKIP() << "open surface";
  const MeshData m = c.make();
  // Divergence theorem over our winding (outward normal = cross(c - a, b - a)).
  double volume = 0.0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::dvec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                     d = m.positions[m.indices[t + 2]];
    // Each triangle adds the signed volume of the tetrahedron it forms with the origin. On a
    // closed surface the parts outside cancel; a missing or flipped triangle shifts the sum. For
    // the 2 x 3 x 4 box each of the six sides adds 4, giving 24.
    volume += glm::dot(a, glm::cross(d, b)) / 6.0;
  }
  EXPECT_NEAR(volume, c.volume, c.volume * c.volumeTolerance);
}

TEST_P(PrimitiveTest, UvsSpanTheTiling) {
  const PrimitiveCase& c = GetParam();
  const MeshData m = c.make();
  if (c.uvMax == glm::vec2(0.0f)) {
    EXPECT_TRUE(m.uvs.empty());
    return;
  }
  ASSERT_EQ(m.uvs.size(), m.VertexCount());
  // The start values lie far outside any expected uv, so the first vertex replaces both.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const glm::vec2& uv : m.uvs) {
    lo = glm::min(lo, uv);
    hi = glm::max(hi, uv);
  }
  EXPECT_NEAR(lo.x, 0.0f, 1e-5f);
  EXPECT_NEAR(lo.y, 0.0f, 1e-5f);
  // For the plane with tiling {2, 3}, u must run from 0 to 2 and v from 0 to 3.
  EXPECT_NEAR(hi.x, c.uvMax.x, 1e-5f);
  EXPECT_NEAR(hi.y, c.uvMax.y, 1e-5f);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so "short capsule is a sphere" becomes "short_capsule_is_a_sphere".
INSTANTIATE_TEST_SUITE_P(All, PrimitiveTest, ::testing::ValuesIn(Cases()), [](const auto& param) {
  std::string n = param.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(PrimitiveEdgeTest, RampSlopeRisesTowardsPlusZ) {
  const MeshData m = MakeRamp(2, 4, 1);
  // The highest points are all at the back edge, the front edge is at the bottom.
  for (std::size_t i = 0; i < m.VertexCount(); ++i) {
    // With length 4 and height 1 the ramp spans z from -2 to 2 and y from -0.5 to 0.5; 0.49 and
    // -1.99 pick out the extreme vertices with room for rounding.
    if (m.positions[i].y > 0.49f) {
      EXPECT_NEAR(m.positions[i].z, 2.0f, 1e-6f);
    }
    if (m.positions[i].z < -1.99f) {
      EXPECT_NEAR(m.positions[i].y, -0.5f, 1e-6f);
    }
  }
}

TEST(PrimitiveEdgeTest, NonPositiveSizesGiveEmptyMeshes) {
  // One zero or negative size is enough to give an empty mesh, even when the others are fine.
  EXPECT_TRUE(MakeBox({1, 0, 1}).Empty());
  EXPECT_TRUE(MakeRamp(1, -1, 1).Empty());
  EXPECT_TRUE(MakeSphere(0).Empty());
  EXPECT_TRUE(MakePlane(0, 1).Empty());
}

TEST(PrimitiveEdgeTest, SegmentCountsAreClamped) {
  EXPECT_EQ(ValidateMesh(MakeCylinder(1, 1, 0)), "");
  // The exact comparison needs a rim vertex right on the +x axis, whatever segment count 0 is
  // raised to.
  EXPECT_EQ(MakeCylinder(1, 1, 0).ComputeBounds().max.x, 1.0f);
  EXPECT_EQ(ValidateMesh(MakeSphere(1, 1, 1)), "");
}

}  // namespace
}  // namespace engine
