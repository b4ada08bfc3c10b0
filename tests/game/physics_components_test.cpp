#include <gtest/gtest.h>
#include "engine/physics/physics_components.h"
#include "game/world/course_pieces.h"
#include "tests/game/game_fixture.h"
using testing_support::GameTest;
TEST_F(GameTest, BodyFallsOntoAStaticColliderBuiltInAScope) {
  game::AddBox(world(), nullptr, "Ground", {0, -0.5f, 0}, {20, 1, 20}, {});
  engine::Object& o = world().Build("Box", [](engine::Object& b) {
    b.node().localPosition = {0, 2, 0};
    b.AddComponent<engine::Rigidbody>().mass = 10;
    b.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
  });
  for (int i = 0; i < 200; ++i) world().Frame(0.02);
  EXPECT_NEAR(o.node().position().y, 0.5f, 0.05f);
}
TEST_F(GameTest, MovingTheCentreOfMassEveryStepKeepsContact) {
  game::AddBox(world(), nullptr, "Ground", {0, -0.5f, 0}, {20, 1, 20}, {});
  engine::Object& o = world().Build("Box", [](engine::Object& b) {
    b.node().localPosition = {0, 2, 0};
    b.AddComponent<engine::Rigidbody>().mass = 10;
    b.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
  });
  auto* rb = o.GetComponent<engine::Rigidbody>()->body();
  for (int i = 0; i < 200; ++i) {
    rb->SetCenterOfMass(i % 2 ? glm::vec3(0, 0.2f, 0) : glm::vec3(0, 0, 0));
    rb->SetFreezeRotation({});
    world().Frame(0.02);
  }
  EXPECT_NEAR(o.node().position().y, 0.5f, 0.05f);
}
