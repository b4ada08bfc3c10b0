/*
 * Bakes the scale into a copy of the vertices, giving a hull or triangle-mesh shape.
 */
#include "engine/physics/mesh_collider.h"

#include <utility>

namespace engine {

ColliderShape MeshCollider::Shape() const {
  glm::vec3 s = LossyScale();
  std::vector<glm::vec3> scaled;
  scaled.reserve(vertices.size());
  for (const glm::vec3& v : vertices) scaled.push_back(v * s);
  // A hull takes points alone, so indices are left out.
  if (convex) return ColliderConvexHull{std::move(scaled)};
  return ColliderMesh{std::move(scaled), indices};
}

}  // namespace engine
