#pragma once
// Small scenes shared by the physics tests, benchmarks and debug views: flat or
// sloped ground, a field of static boxes, and a two-wheel rig (a box body with a
// front and a rear wheel, roll frozen the way the vehicle controller holds a bike).
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_body.h"

namespace engine::scenes {

struct TwoWheelRigConfig {
  float bodyMass = 250.0f;
  glm::vec3 halfExtents{0.25f, 0.2f, 0.8f};
  float wheelbase = 1.2f;
  float hardPointY = -0.1f;  // hard points below the body origin
  float radius = 0.3f;
  float wheelMass = 1000.0f;
  float suspensionDistance = 0.2f;
  JointSpring spring{35000.0f, 4000.0f, 0.5f};
  bool freezeRoll = true;
  bool sleepingAllowed = false;
};

struct TwoWheelRig {
  // Declared so that wheels and the collider go before the body.
  std::unique_ptr<PhysicsBody> body;
  std::unique_ptr<Collider> box;
  std::unique_ptr<PhysicsWheel> front;  // local +z, steered
  std::unique_ptr<PhysicsWheel> rear;   // local −z, driven
};

// Body origin height above flat ground at which both wheels rest at the target.
float RestHeight(const TwoWheelRigConfig& config);

// position/rotation: the body's pose.
TwoWheelRig BuildTwoWheelRig(PhysicsWorld& world, const TwoWheelRigConfig& config, glm::vec3 position,
                             glm::quat rotation = glm::quat(1, 0, 0, 0));

// A 400 m square slab whose top face passes through the origin, tilted by
// slopeDegrees about the x axis (positive: rising towards +z).
std::unique_ptr<Collider> BuildGround(PhysicsWorld& world, float slopeDegrees = 0.0f);

// `count` static 1 m boxes on a grid beside a clear lane along z (|x| < 4).
std::vector<std::unique_ptr<Collider>> BuildBoxField(PhysicsWorld& world, int count);

}  // namespace engine::scenes
