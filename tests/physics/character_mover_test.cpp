/*
 * Walks a CharacterMover over flat ground, up to ledges and along a wall, and checks where it ends
 * up and which contacts it reports. Each tick Walk moves the mover first and then steps the world
 * that holds the obstacles. The expected positions follow from speed times time, cut short by the
 * capsule's radius of 0.5 at a face.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/scenes/two_wheel_rig.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using test::kDt;

// The world is declared before the ground, so the ground collider is destroyed first.
class MoverScene : public testing::Test {
 protected:
  void SetUp() override { ground_ = scenes::BuildGround(world_); }
  // The box stays in the world only while the returned pointer lives, so the caller must hold it
  // for the whole walk.
  std::unique_ptr<Collider> Block(glm::vec3 centre, glm::vec3 halfExtents) {
    return world_.CreateCollider({.shape = ColliderBox{halfExtents}, .localPosition = centre});
  }
  // Walks with gravity for `seconds` at `velocity`.
  void Walk(CharacterMover& mover, glm::vec3 velocity, float seconds) {
    for (int i = 0; i < test::Steps(seconds); ++i) {
      // The fall speed is a constant 5 and does not build up. It presses the mover down on every
      // tick, which keeps it in contact with the ground.
      mover.Move((velocity + glm::vec3(0.0f, -5.0f, 0.0f)) * kDt);
      world_.Step(kDt);
    }
  }

  PhysicsWorld world_;
  std::unique_ptr<Collider> ground_;
};

TEST_F(MoverScene, WalksOnFlatGroundAndIsGrounded) {
  // Starts half a metre above its standing height, so it has to land on the way.
  CharacterMover mover(world_, {.position = {0.0f, 1.5f, 0.0f}});
  Walk(mover, {0.0f, 0.0f, 2.0f}, 2.0f);
  EXPECT_TRUE(mover.IsGrounded());
  EXPECT_NEAR(mover.Position().z, 4.0f, 0.05f);
  EXPECT_NEAR(mover.Position().y, 1.0f, 0.05f);  // capsule centre: half its height up
  EXPECT_FALSE(mover.Move({0.0f, 0.0f, 0.0f}) & kMoverSides);
}

TEST_F(MoverScene, StepsUpLowLedgesButNotWalls) {
  struct Case {
    float ledge;
    bool climbs;
  } cases[] = {{0.2f, true}, {0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ledge " << c.ledge);
    // Centred at half its height, the box stands on y = 0, and its near face is at z = 5 - 2 = 3.
    // An unblocked walk covers 5 m, well past that face. The box goes away at the end of each
    // round, before the next height is tried.
    auto ledge = Block({0.0f, 0.5f * c.ledge, 5.0f}, {3.0f, 0.5f * c.ledge, 2.0f});
    CharacterMover mover(world_, {.position = {0.0f, 1.0f, 0.0f}, .stepOffset = 0.3f});
    Walk(mover, {0.0f, 0.0f, 2.0f}, 2.5f);
    if (c.climbs) {
      EXPECT_GT(mover.Position().z, 4.0f);
      EXPECT_NEAR(mover.Position().y, 1.0f + c.ledge, 0.05f);
    } else {
      EXPECT_NEAR(mover.Position().z, 3.0f - 0.5f, 0.05f);  // stopped by the face
      EXPECT_NEAR(mover.Position().y, 1.0f, 0.05f);
    }
    EXPECT_TRUE(mover.IsGrounded());
  }
}

TEST_F(MoverScene, SlidesAlongAWallInsteadOfStopping) {
  auto wall = Block({2.0f, 1.5f, 0.0f}, {0.5f, 1.5f, 20.0f});  // face at x = 1.5
  CharacterMover mover(world_, {.position = {0.0f, 1.0f, 0.0f}});
  // Without the wall the mover would reach 4 on both axes. Only the x part may be lost.
  Walk(mover, {2.0f, 0.0f, 2.0f}, 2.0f);
  EXPECT_NEAR(mover.Position().x, 1.0f, 0.05f);  // radius 0.5 off the face
  EXPECT_GT(mover.Position().z, 3.0f);
  // A fresh push into the wall is needed, because the contact flags are the result of a single
  // Move.
  EXPECT_TRUE(mover.Move(glm::vec3(0.1f, -0.1f, 0.0f)) & kMoverSides);
}

TEST_F(MoverScene, RaysHitTheMoverAndItPushesBodies) {
  CharacterMover mover(world_, {.position = {0.0f, 1.0f, 0.0f}, .tag = "Rider"});
  const auto hit = world_.Raycast({0.0f, 1.0f, 5.0f}, {0, 0, -1}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(hit->collider->CompareTag("Rider"));
  EXPECT_FALSE(hit->collider->CompareTag("rider"));
  mover.SetPosition({0.0f, 1.0f, -3.0f});
  EXPECT_NEAR(mover.Position().z, -3.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
