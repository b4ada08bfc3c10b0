#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/physics/physics_world.h"
#include "physics_test_util.h"

namespace engine {
namespace {

// Along +z from the origin: a trigger on layer 4 at z = 3, a wall on layer 3 at
// z = 5, a wall on layer 5 at z = 8 (all 1 m thick).
class QueryScene : public testing::Test {
 protected:
  void SetUp() override {
    trigger_ = Box(3.0f, 4, "Zone", true);
    near_ = Box(5.0f, 3, "Near", false);
    far_ = Box(8.0f, 5, "Far", false);
  }
  std::unique_ptr<Collider> Box(float z, int layer, std::string tag, bool trigger) {
    return world_.CreateCollider({.shape = ColliderBox{{2.0f, 2.0f, 0.5f}},
                                  .localPosition = {0.0f, 0.0f, z},
                                  .tag = std::move(tag),
                                  .layer = layer,
                                  .isTrigger = trigger});
  }

  PhysicsWorld world_;
  std::unique_ptr<Collider> trigger_, near_, far_;
};

TEST_F(QueryScene, RaycastHonoursLayerMaskAndTriggers) {
  struct Case {
    std::uint32_t mask;
    bool triggers;
    const char* tag;  // nullptr: no hit
    float distance;
  } cases[] = {
      {kAllLayers, false, "Near", 4.5f},
      {kAllLayers, true, "Zone", 2.5f},
      {1u << 5, false, "Far", 7.5f},
      {(1u << 5) | (1u << 4), true, "Zone", 2.5f},
      {1u << 4, false, nullptr, 0.0f},
      {1u << 4, true, "Zone", 2.5f},
      {~(1u << 3), false, "Far", 7.5f},
      {0u, true, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << c.triggers);
    const auto hit = world_.Raycast({0, 0, 0}, {0, 0, 2}, 20.0f, c.mask, c.triggers);
    if (c.tag == nullptr) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Tag(), c.tag);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit->isTrigger, hit->collider == trigger_.get());
  }
}

TEST_F(QueryScene, RaycastStopsAtMaxDistanceAndLinecastAtItsEnd) {
  EXPECT_FALSE(world_.Raycast({0, 0, 0}, {0, 0, 1}, 4.4f).has_value());
  EXPECT_TRUE(world_.Raycast({0, 0, 0}, {0, 0, 1}, 4.6f).has_value());
  EXPECT_FALSE(world_.Linecast({0, 0, 0}, {0, 0, 4.4f}).has_value());
  const auto hit = world_.Linecast({0, 0, 10}, {0, 0, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, far_.get());
  EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
  near_->SetEnabled(false);
  EXPECT_EQ(world_.Raycast({0, 0, 0}, {0, 0, 1}, 20.0f)->collider, far_.get());
}

TEST_F(QueryScene, SphereCastReportsCentreTravelAndSkipsIgnoredBody) {
  const auto hit = world_.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, near_.get());
  EXPECT_NEAR(hit->distance, 4.0f, 5e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 5e-3f);

  PhysicsBodyDesc desc;
  desc.position = {0.0f, 0.0f, 2.0f};
  desc.isKinematic = true;
  auto body = world_.CreateBody(desc);
  auto shield = world_.CreateCollider({.shape = ColliderSphere{0.5f}, .tag = "Shield"}, body.get());
  EXPECT_EQ(world_.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f)->collider, shield.get());
  EXPECT_EQ(world_.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, kAllLayers, false, body.get())->collider,
            near_.get());
}

// Several colliders on one body: a hit names the child that was hit.
TEST(PhysicsQueries, HitOnACompoundBodyNamesTheChildCollider) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.isKinematic = true;
  auto body = world.CreateBody(desc);
  auto left = world.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}, .localPosition = {-2, 0, 0}, .tag = "L", .layer = 1},
                                   body.get());
  auto right = world.CreateCollider({.shape = ColliderSphere{0.5f}, .localPosition = {2, 0, 0}, .tag = "R", .layer = 2},
                                    body.get());
  EXPECT_EQ(world.Raycast({-2, 5, 0}, {0, -1, 0}, 10.0f)->collider, left.get());
  EXPECT_EQ(world.Raycast({2, 5, 0}, {0, -1, 0}, 10.0f)->collider, right.get());
  EXPECT_FALSE(world.Raycast({-2, 5, 0}, {0, -1, 0}, 10.0f, 1u << 2).has_value());
  // The mask skips the nearer child and finds the farther one along the same ray.
  const auto hit = world.Raycast({-5, 0, 0}, {1, 0, 0}, 10.0f, 1u << 2);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, right.get());
  EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
}

// A long ground slab (6.4 km, centred 3 km down the road): casts near one end must
// still meet its top face, at the right distance, with the face's normal. Bullet's own
// casts run GJK against the whole box and here miss or return flipped normals.
TEST(PhysicsQueries, CastsFarFromTheCentreOfALongSlabMeetItsFace) {
  PhysicsWorld world;
  auto slab = world.CreateCollider({.shape = ColliderBox{{200.0f, 0.5f, 3200.0f}}, .localPosition = {0, -0.5f, 3000}});
  world.Step(test::kDt);
  struct Case {
    const char* what;
    float tilt;  // forward lean of the cast direction
    float radius;  // 0: ray
  } cases[] = {{"ray down", 0.0f, 0.0f},     {"leaning ray", 0.05f, 0.0f},
               {"sphere down", 0.0f, 0.3f},  {"leaning sphere", 0.05f, 0.3f}};
  for (const Case& c : cases) {
    const glm::vec3 dir = glm::normalize(glm::vec3(0.0f, -1.0f, c.tilt));
    const float expected = (0.7f - c.radius) / -dir.y;  // centre travel from 0.7 m up
    int wrong = 0;
    for (float z = 0.0f; z < 20.0f; z += 0.0371f) {
      const glm::vec3 from(0.13f, 0.7f, z);
      const auto hit = c.radius > 0.0f ? world.SphereCast(from, c.radius, dir, 1.0f) : world.Raycast(from, dir, 1.0f);
      if (!hit || hit->collider != slab.get() || std::fabs(hit->distance - expected) > 1e-3f ||
          hit->normal.y < 0.999f) {
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
  }
  // The piece cast against keeps the box's faces: a cast from beside the slab misses.
  EXPECT_FALSE(world.SphereCast({201.0f, 0.7f, 5.0f}, 0.3f, {0, -1, 0}, 1.0f).has_value());
  EXPECT_FALSE(world.Raycast({0.0f, 0.7f, -201.0f}, {0, -1, 0}, 1.0f).has_value());
  EXPECT_NEAR(world.Raycast({0.0f, 0.7f, -199.0f}, {0, -1, 0}, 1.0f)->distance, 0.7f, 1e-3f);
}

TEST(PhysicsQueries, BadShapesAreRefusedWithoutACollider) {
  PhysicsWorld world;
  EXPECT_EQ(world.CreateCollider({.shape = ColliderBox{{1.0f, 0.0f, 1.0f}}}), nullptr);
  EXPECT_EQ(world.CreateCollider({.shape = ColliderSphere{-1.0f}}), nullptr);
  EXPECT_EQ(world.CreateCollider({.shape = ColliderCapsule{0.5f, 0.5f}}), nullptr);
  EXPECT_EQ(world.CreateCollider({.shape = ColliderConvexHull{{{0, 0, 0}, {1, 0, 0}}}}), nullptr);
  EXPECT_EQ(world.CreateCollider({.shape = ColliderMesh{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}}}), nullptr);
  auto mesh = world.CreateCollider({.shape = ColliderMesh{{{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}}, {0, 2, 1}}});
  ASSERT_NE(mesh, nullptr);
  EXPECT_NEAR(world.Raycast({0, 3, 0}, {0, -1, 0}, 10.0f)->distance, 3.0f, 1e-4f);
  auto hull = world.CreateCollider(
      {.shape = ColliderConvexHull{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, .localPosition = {10, 0, 0}});
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(world.Raycast({10.2f, 5, 0.2f}, {0, -1, 0}, 10.0f)->collider, hull.get());
  hull->SetLayer(40);
  EXPECT_EQ(hull->Layer(), 0);
}

}  // namespace
}  // namespace engine
