// View and projection math of our left-handed world: identity looks along +z with +x
// to the right and +y up; depth and field of view land where OpenGL expects them.
#include "engine/render/camera.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Keeps the homogeneous w, whose sign tells a point ahead (positive) from one behind (negative);
// the divide in Ndc loses that.
glm::vec4 Clip(const Camera& cam, glm::vec3 p) { return cam.ViewProjection(16.0f / 9.0f) * glm::vec4(p, 1.0f); }
// Meant for points ahead of the camera: w must not be zero, and a negative w would mirror x and y.
glm::vec3 Ndc(const Camera& cam, glm::vec3 p) {
  const glm::vec4 c = Clip(cam, p);
  return glm::vec3(c) / c.w;
}

TEST(CameraTest, IdentityLooksAlongPlusZWithXRightAndYUp) {
  Camera cam;
  struct Case {
    glm::vec3 point;
    glm::vec3 ndcSign;  // -1, 0 or +1 per axis of NDC x and y (z ignored)
  };
  const Case cases[] = {
      {{0, 0, 5}, {0, 0, 0}},
      {{1, 0, 5}, {1, 0, 0}},
      {{-1, 0, 5}, {-1, 0, 0}},
      {{0, 1, 5}, {0, 1, 0}},
      {{0, -1, 5}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    // Goes through Clip instead of Ndc so that w can be checked before dividing by it.
    const glm::vec4 clip = Clip(cam, c.point);
    ASSERT_GT(clip.w, 0.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    for (int k = 0; k < 2; ++k) {
      // An expected 0 needs its own check, since a product with it could never be above zero. For
      // the other axes the product is positive exactly when the signs agree: -0.2 times -1 gives
      // 0.2.
      if (c.ndcSign[k] == 0.0f) {
        EXPECT_NEAR(ndc[k], 0.0f, 1e-6f);
      } else {
        EXPECT_GT(ndc[k] * c.ndcSign[k], 0.0f) << "axis " << k;
      }
    }
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
  EXPECT_LT(Clip(cam, {0, 0, -5}).w, 0.0f);  // behind
}

TEST(CameraTest, DepthAndFieldOfViewReachTheClipEdges) {
  Camera cam;
  // Away from the origin, so the view's translation is tested too; the points below are offsets
  // from this position.
  cam.position = {3, 2, 1};
  cam.nearPlane = 0.5f;
  cam.farPlane = 200.0f;
  cam.fieldOfView = 70.0f;
  EXPECT_NEAR(Ndc(cam, cam.position + glm::vec3(0, 0, 0.5f)).z, -1.0f, 1e-4f);
  EXPECT_NEAR(Ndc(cam, cam.position + glm::vec3(0, 0, 200.0f)).z, 1.0f, 1e-4f);
  const float d = 10.0f;
  // The field of view is the full vertical angle, so half of 70 degrees reaches the top edge: 10 ·
  // tan(35°) is about 7.0 up. The side edge lies 16/9 times as far out, about 12.4.
  const float h = d * std::tan(glm::radians(35.0f));
  EXPECT_NEAR(Ndc(cam, cam.position + glm::vec3(0, h, d)).y, 1.0f, 1e-4f);
  EXPECT_NEAR(Ndc(cam, cam.position + glm::vec3(h * 16.0f / 9.0f, 0, d)).x, 1.0f, 1e-4f);
}

TEST(CameraTest, RotationsTurnTheView) {
  struct Case {
    const char* name;
    glm::quat rotation;
    glm::vec3 forward, right;
  };
  // Each row gives where the rotation takes +z (forward) and +x (right). Pitch turns about the x
  // axis, so right stays as it was.
  const Case cases[] = {
      {"yaw +90 looks along +x", glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)), {1, 0, 0}, {0, 0, -1}},
      {"pitch +90 looks down", glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)), {0, -1, 0}, {1, 0, 0}},
      {"yaw 180 looks along -z", glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)), {0, 0, -1}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    Camera cam;
    cam.rotation = c.rotation;
    EXPECT_LT(glm::distance(cam.Forward(), c.forward), 1e-5f) << c.name;
    EXPECT_LT(glm::distance(cam.Right(), c.right), 1e-5f) << c.name;
    // The point ahead maps to the centre, the point to the right to ndc x > 0.
    EXPECT_NEAR(glm::length(glm::vec2(Ndc(cam, c.forward * 5.0f))), 0.0f, 1e-5f) << c.name;
    // Five units ahead and one to the right, which keeps the point in front of the camera.
    EXPECT_GT(Ndc(cam, c.forward * 5.0f + c.right).x, 0.0f) << c.name;
  }
}

TEST(CameraTest, LookRotationFacesTheDirectionWithLevelRight) {
  // The directions need not have unit length, so the result is compared with the normalized one.
  const glm::vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, -1, 2}, {0, -1, 0}, {-3, 2, 0.5f}};
  for (const glm::vec3& d : dirs) {
    const glm::quat q = LookRotation(d);
    EXPECT_LT(glm::distance(q * glm::vec3(0, 0, 1), glm::normalize(d)), 1e-5f);
    // Looking straight up or down leaves no single level right, so (0, -1, 0) is checked for its
    // facing only. (1, -1, 2) has a normalized y of about -0.41 and gets the roll checks too.
    if (std::abs(glm::normalize(d).y) < 0.99f) {
      EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0.0f, 1e-5f);  // no roll
      EXPECT_GT((q * glm::vec3(0, 1, 0)).y, 0.0f);           // upright
    }
  }
}

TEST(CameraTest, ScreenPointsAndRaysRoundTrip) {
  Camera cam;
  cam.position = {1, 5, -10};
  cam.rotation = LookRotation({0.2f, -0.3f, 1.0f});
  const glm::vec2 viewport(1280, 720);
  const std::optional<glm::vec3> centre = WorldToScreen(cam, cam.position + cam.Forward() * 7.0f, viewport);
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(centre->x, 640.0f, 1e-2f);
  EXPECT_NEAR(centre->y, 360.0f, 1e-2f);
  // The third component is the distance ahead of the camera in world units, not a depth in the
  // clip range.
  EXPECT_NEAR(centre->z, 7.0f, 1e-4f);
  // Up in the world is up on screen: smaller y with the origin at the top-left.
  const std::optional<glm::vec3> above = WorldToScreen(cam, cam.position + cam.Forward() * 7.0f + cam.Up(), viewport);
  ASSERT_TRUE(above.has_value());
  EXPECT_LT(above->y, 360.0f);
  // A point behind the camera has no place on screen, so the result is empty rather than a
  // mirrored pixel.
  EXPECT_FALSE(WorldToScreen(cam, cam.position - cam.Forward(), viewport).has_value());

  for (const glm::vec2 pixel : {glm::vec2(10, 20), glm::vec2(640, 360), glm::vec2(1200, 700)}) {
    const Ray ray = ScreenPointToRay(cam, pixel, viewport);
    // Every point along a pixel's ray projects back to that pixel, so the distance of 25 is
    // arbitrary.
    const std::optional<glm::vec3> back = WorldToScreen(cam, ray.origin + ray.direction * 25.0f, viewport);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, pixel.x, 0.05f);
    EXPECT_NEAR(back->y, pixel.y, 0.05f);
  }
}

TEST(FrustumTest, KeepsWhatTheCameraCanSee) {
  Camera cam;
  // A known far plane gives the depth cases below a fixed edge to sit on either side of.
  cam.farPlane = 100.0f;
  const Frustum f = Frustum::FromMatrix(cam.ViewProjection(1.0f));
  struct Case {
    glm::vec3 center;
    float radius;
    bool visible;
  };
  // A sphere counts as visible as soon as part of it reaches inside: the one at z = 100.5 has its
  // centre beyond the far plane, but with radius 1 it reaches back to 99.5. The one at 150 ends at
  // 149 and is out.
  const Case cases[] = {
      {{0, 0, 10}, 1, true},     {{0, 0, -10}, 1, false},  {{0, 0, 150}, 1, false}, {{0, 0, 100.5f}, 1, true},
      {{30, 0, 10}, 1, false},   {{11, 0, 10}, 5, true},   {{0, -30, 10}, 1, false}, {{0, 0, 0}, 0.5f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.IntersectsSphere(c.center, c.radius), c.visible)
        << c.center.x << "," << c.center.y << "," << c.center.z;
}

}  // namespace
}  // namespace engine
