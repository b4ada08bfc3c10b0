#pragma once
// Private to engine/physics: mass properties of a set of collider shapes.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/collider_shape.h"

namespace engine::detail {

struct ShapeInstance {
  const ColliderShape* shape = nullptr;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct MassProperties {
  bool valid = false;            // false when no shape has volume
  glm::vec3 centroid{0.0f};      // volume-weighted
  glm::vec3 unitInertia{0.0f};   // principal-ish moments per kg about the centroid
};

float ShapeVolume(const ColliderShape& shape);
MassProperties ComputeMassProperties(const std::vector<ShapeInstance>& shapes);

}  // namespace engine::detail
