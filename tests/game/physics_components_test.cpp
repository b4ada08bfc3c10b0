/*
 * Steps small physics worlds by hand to check how rigid bodies behave under the calls the game
 * makes on them. Two tests drop a box on static ground and look at where it comes to rest, one of
 * them while its centre of mass keeps moving. The last runs no frames at all, so each difference
 * it measures comes from MoveRotation or Teleport alone.
 */
#include <gtest/gtest.h>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "game/pieces/course_pieces.h"
#include "tests/game/game_fixture.h"
using testing_support::GameTest;
TEST_F(GameTest, BodyFallsOntoAStaticColliderBuiltInAScope) {
  // Centred at -0.5 and 1 high, the ground has its top at y = 0, so a unit box at rest has its
  // centre at 0.5.
  game::AddBox(world(), nullptr, "Ground", {0, -0.5f, 0}, {20, 1, 20}, {});
  engine::Object& o = world().Build("Box", [](engine::Object& b) {
    b.node().SetLocalPosition({0, 2, 0});
    b.AddComponent<engine::Rigidbody>().mass = 10;
    b.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
  });
  // 200 steps of 0.02 s are 4 s, ample for a 1.5 m fall and for settling.
  for (int i = 0; i < 200; ++i) world().Frame(0.02);
  EXPECT_NEAR(o.node().position().y, 0.5f, 0.05f);
}
TEST_F(GameTest, MovingTheCentreOfMassEveryStepKeepsContact) {
  game::AddBox(world(), nullptr, "Ground", {0, -0.5f, 0}, {20, 1, 20}, {});
  engine::Object& o = world().Build("Box", [](engine::Object& b) {
    b.node().SetLocalPosition({0, 2, 0});
    b.AddComponent<engine::Rigidbody>().mass = 10;
    b.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
  });
  auto* rb = o.GetComponent<engine::Rigidbody>()->body();
  for (int i = 0; i < 200; ++i) {
    // Switches the centre of mass between two heights on every step. If that cost the box its
    // contact, it would sink into the ground and miss 0.5.
    rb->SetCenterOfMass(i % 2 ? glm::vec3(0, 0.2f, 0) : glm::vec3(0, 0, 0));
    rb->SetFreezeRotation({});
    world().Frame(0.02);
  }
  EXPECT_NEAR(o.node().position().y, 0.5f, 0.05f);
}
// The vehicle controller cancels roll every frame: turning the body about its centre of
// mass keeps the mass where it is and the body's motion as it was; a teleport to the
// same rotation turns it about its origin and shifts the mass.
TEST_F(GameTest, MoveRotationTurnsAboutTheCentreOfMassAndKeepsTheMotion) {
  engine::Object& o = world().Build("Body", [](engine::Object& b) {
    b.node().SetLocalPosition({0, 5, 0});
    auto& rb = b.AddComponent<engine::Rigidbody>();
    rb.mass = 100;
    rb.useGravity = false;
    b.AddComponent<engine::BoxCollider>().size = {0.4f, 0.8f, 1.2f};
  });
  auto& rbc = *o.GetComponent<engine::Rigidbody>();
  engine::PhysicsBody& body = *rbc.body();
  // Puts the centre of mass 0.75 below the origin. With the two at the same point, turning about
  // either would look alike.
  body.SetCenterOfMass({0, -0.75f, 0});
  body.SetLinearVelocity({1, 0, 10});
  body.SetAngularVelocity({0.5f, 0.2f, 0});
  const glm::vec3 com = body.WorldCenterOfMass();
  const glm::quat turned = engine::math::Euler(0, 0, 10);
  rbc.MoveRotation(turned);
  EXPECT_NEAR(glm::length(body.WorldCenterOfMass() - com), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(body.LinearVelocity() - glm::vec3(1, 0, 10)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(body.AngularVelocity() - glm::vec3(0.5f, 0.2f, 0)), 0.0f, 1e-5f);
  // The absolute value is needed because q and -q are the same rotation.
  EXPECT_NEAR(std::fabs(glm::dot(o.node().rotation(), turned)), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(o.node().position() - body.Position()), 0.0f, 1e-5f);

  rbc.Teleport(o.node().position(), glm::quat(1, 0, 0, 0));
  // Undoing 10 degrees about the origin moves the mass along a chord of 2 * 0.75 * sin(5 degrees),
  // about 0.131.
  EXPECT_NEAR(glm::length(body.WorldCenterOfMass() - com), 0.75f * 2.0f * std::sin(glm::radians(5.0f)), 1e-3f);
}
