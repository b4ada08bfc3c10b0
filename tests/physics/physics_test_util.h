#pragma once
// Helpers shared by the physics tests: stepping and small scene pieces.
#include <cmath>

#include <glm/vec3.hpp>

#include "engine/physics/physics_world.h"

namespace engine::test {

constexpr float kDt = 0.02f;

inline int Steps(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

inline void StepFor(PhysicsWorld& world, float seconds) {
  for (int i = 0, n = Steps(seconds); i < n; ++i) world.Step(kDt);
}

inline bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace engine::test
