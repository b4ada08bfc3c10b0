/*
 * Scales the sphere evenly: radius 0.5 under scale (1, 3, 2) becomes 1.5.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

namespace engine {

ColliderShape SphereCollider::Shape() const {
  glm::vec3 s = LossyScale();
  return ColliderSphere{radius * std::max({s.x, s.y, s.z})};
}

}  // namespace engine
