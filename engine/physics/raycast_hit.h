#pragma once
// Result of a ray, line or shape cast.
#include <glm/vec3.hpp>

namespace engine {

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};   // world contact point
  glm::vec3 normal{0.0f};  // surface normal of the collider hit, unit length
  float distance = 0.0f;   // along the cast from its origin, metres
  bool isTrigger = false;
};

}  // namespace engine
