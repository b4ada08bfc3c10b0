/*
 * Builds the capsule shape, using one scale factor for both radius and height.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

namespace engine {

ColliderShape CapsuleCollider::Shape() const {
  glm::vec3 s = LossyScale();
  float k = std::max({s.x, s.y, s.z});
  // Height is raised to the diameter if needed.
  return ColliderCapsule{radius * k, std::max(height * k, 2.0f * radius * k), direction};
}

}  // namespace engine
