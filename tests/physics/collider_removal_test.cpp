// Colliders leave the world in any order (a scene change removes thousands): the ones
// that stay are still hit, the ones gone are not, and the world outlives none of them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

}  // namespace
}  // namespace engine
