#pragma once
// Shapes a collider can have. Sizes are in metres in the collider's own frame.
#include <cstdint>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

struct ColliderBox {
  glm::vec3 halfExtents{0.5f};
};

struct ColliderSphere {
  float radius = 0.5f;
};

enum class CapsuleAxis { X, Y, Z };

struct ColliderCapsule {
  float radius = 0.5f;
  float height = 2.0f;  // end to end, both caps included; at least 2 * radius
  CapsuleAxis axis = CapsuleAxis::Y;
};

// Convex hull of the points (at least 4, not all in one plane).
struct ColliderConvexHull {
  std::vector<glm::vec3> points;
};

// Triangle mesh: static colliders and kinematic bodies only (a dynamic body ignores it
// for mass and Bullet cannot collide two meshes).
struct ColliderMesh {
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};

using ColliderShape =
    std::variant<ColliderBox, ColliderSphere, ColliderCapsule, ColliderConvexHull, ColliderMesh>;

}  // namespace engine
