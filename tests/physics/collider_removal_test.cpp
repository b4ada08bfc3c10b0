// Colliders leave the world in any order (a scene change removes thousands): the ones
// that stay are still hit, the ones gone are not, and the world outlives none of them.
// Static colliders switched on wait to enter Bullet's world together; every one of a
// batch gets in, and one switched off or destroyed while waiting never does.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

TEST(ColliderRemoval, RemainingCollidersAreHitAfterRemovalsInAnyOrder) {
  PhysicsWorld world;
  std::vector<std::unique_ptr<Collider>> boxes;
  for (int i = 0; i < 6; ++i) {
    ColliderDesc d{.shape = ColliderBox{glm::vec3(0.5f)}};
    d.localPosition = {static_cast<float>(i) * 3.0f, 0.0f, 0.0f};
    boxes.push_back(world.CreateCollider(d));
  }
  boxes[0].reset();  // first, middle and last in turn
  boxes[3].reset();
  boxes[5].reset();
  for (int i = 0; i < 6; ++i) {
    auto hit = world.Raycast({static_cast<float>(i) * 3.0f, 5.0f, 0.0f}, {0, -1, 0}, 10.0f);
    const bool kept = boxes[static_cast<std::size_t>(i)] != nullptr;
    ASSERT_EQ(hit.has_value(), kept) << "box " << i;
    if (kept) {
      EXPECT_EQ(hit->collider, boxes[static_cast<std::size_t>(i)].get());
    }
  }
  boxes.clear();
  EXPECT_FALSE(world.Raycast({3, 5, 0}, {0, -1, 0}, 10.0f).has_value());
}

glm::vec3 Row(int i) { return {static_cast<float>(i % 40) * 3.0f, 0.0f, static_cast<float>(i / 40) * 3.0f}; }

std::unique_ptr<Collider> BoxAt(PhysicsWorld& world, glm::vec3 at) {
  ColliderDesc d{.shape = ColliderBox{glm::vec3(0.5f)}};
  d.localPosition = at;
  return world.CreateCollider(d);
}

bool HitsBox(PhysicsWorld& world, glm::vec3 at, const Collider* box) {
  auto hit = world.Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
  return hit.has_value() && hit->collider == box;
}

TEST(ColliderBatches, EveryStaticColliderOfABatchIsHitBeforeAndAfterAStep) {
  for (int count : {1, 2, 3, 7, 1000, 1025}) {
    SCOPED_TRACE(count);
    for (bool stepFirst : {false, true}) {
      PhysicsWorld world;
      std::vector<std::unique_ptr<Collider>> boxes;
      for (int i = 0; i < count; ++i) boxes.push_back(BoxAt(world, Row(i)));
      if (stepFirst) world.Step(0.02f);
      int missed = 0;
      for (int i = 0; i < count; ++i)
        if (!HitsBox(world, Row(i), boxes[static_cast<std::size_t>(i)].get())) ++missed;
      EXPECT_EQ(missed, 0) << (stepFirst ? "after a step" : "before any step");
    }
  }
}

TEST(ColliderBatches, WaitingColliderSwitchedOffOrDestroyedNeverEntersAndABodySettlesOnTheRest) {
  PhysicsWorld world;
  auto off = BoxAt(world, Row(0));
  auto gone = BoxAt(world, Row(1));
  auto onOffOn = BoxAt(world, Row(2));
  auto floor = BoxAt(world, {0, -10, 0});
  off->SetEnabled(false);
  gone.reset();
  onOffOn->SetEnabled(false);
  onOffOn->SetEnabled(true);
  PhysicsBodyDesc bd;
  bd.position = {0, -8, 0};
  auto body = world.CreateBody(bd);
  auto ball = world.CreateCollider({.shape = ColliderSphere{0.5f}}, body.get());
  for (int i = 0; i < 100; ++i) world.Step(0.02f);
  EXPECT_FALSE(world.Raycast(Row(0) + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f).has_value());
  EXPECT_FALSE(world.Raycast(Row(1) + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f).has_value());
  EXPECT_TRUE(HitsBox(world, Row(2), onOffOn.get()));
  // The floor entered with the batch before the first step: the body rests on it.
  EXPECT_NEAR(body->Position().y, -9.0f, 0.05f);
  off->SetEnabled(true);
  EXPECT_TRUE(HitsBox(world, Row(0), off.get()));
}

}  // namespace
}  // namespace engine
