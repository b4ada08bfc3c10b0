/*
 * Assembles small ready-made scenes from the world's create calls. The rig's body comes first
 * because its box and both wheels attach to it, while the ground and the boxes are made without a
 * body and so are static. The caller owns all the handles returned.
 */
#include "engine/physics/scenes/two_wheel_rig.h"

#include <glm/trigonometric.hpp>

namespace engine::scenes {

// With the default config this is 0.3 + 0.2 * 0.5 + 0.1 = 0.5.
float RestHeight(const TwoWheelRigConfig& c) {
  return c.radius + c.suspensionDistance * (1.0f - c.spring.targetPosition) - c.hardPointY;
}

TwoWheelRig BuildTwoWheelRig(PhysicsWorld& world, const TwoWheelRigConfig& c, glm::vec3 position,
                             glm::quat rotation) {
  TwoWheelRig rig;
  PhysicsBodyDesc desc;
  desc.mass = c.bodyMass;
  desc.position = position;
  desc.rotation = rotation;
  desc.angularDrag = 0.05f;
  desc.sleepingAllowed = c.sleepingAllowed;
  rig.body = world.CreateBody(desc);
  ColliderDesc box;
  box.shape = ColliderBox{c.halfExtents};
  box.tag = "Player";
  rig.box = world.CreateCollider(box, rig.body.get());
  // The third flag is z, the axis the wheels are lined up along, so pitch and yaw stay free.
  if (c.freezeRoll) rig.body->SetFreezeRotation({false, false, true});
  auto wheel = [&](float z) {
    auto w = world.CreateWheel(*rig.body, glm::vec3(0.0f, c.hardPointY, z));
    w->SetRadius(c.radius);
    w->SetMass(c.wheelMass);
    w->SetSuspensionDistance(c.suspensionDistance);
    w->SetSuspensionSpring(c.spring);
    return w;
  };
  rig.front = wheel(0.5f * c.wheelbase);
  rig.rear = wheel(-0.5f * c.wheelbase);
  return rig;
}

std::unique_ptr<Collider> BuildGround(PhysicsWorld& world, float slopeDegrees) {
  ColliderDesc ground;
  ground.shape = ColliderBox{glm::vec3(200.0f, 1.0f, 200.0f)};
  // Rotating about x by −slope lifts +z.
  ground.localRotation = glm::angleAxis(glm::radians(-slopeDegrees), glm::vec3(1, 0, 0));
  // The slab is 1 m thick each way from its centre, so moving it 1 m down its own tilted axis
  // keeps the top face on the origin at any slope.
  ground.localPosition = ground.localRotation * glm::vec3(0.0f, -1.0f, 0.0f);
  ground.tag = "Ground";
  return world.CreateCollider(ground);
}

std::vector<std::unique_ptr<Collider>> BuildBoxField(PhysicsWorld& world, int count) {
  std::vector<std::unique_ptr<Collider>> boxes;
  ColliderDesc box;
  box.shape = ColliderBox{glm::vec3(0.5f)};
  box.tag = "Box";
  for (int i = 0; i < count; ++i) {
    // Twenty boxes to a row, ten on each side of the lane. Box 0 is at x -6, box 10 at x 6, and
    // box 23 (column 3, row 1) at x -15, z -14.
    const int column = i % 20;
    const int row = i / 20;
    const float x = (column < 10 ? -6.0f - 3.0f * static_cast<float>(column)
                                 : 6.0f + 3.0f * static_cast<float>(column - 10));
    box.localPosition = glm::vec3(x, 0.5f, -20.0f + 6.0f * static_cast<float>(row));
    boxes.push_back(world.CreateCollider(box));
  }
  return boxes;
}

}  // namespace engine::scenes
