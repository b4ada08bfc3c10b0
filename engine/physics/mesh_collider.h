#pragma once
// A triangle-mesh collider, or its convex hull; vertices scale with the node.
#include <cstdint>
#include <vector>

#include "engine/physics/collider_component.h"

namespace engine {

class MeshCollider : public ColliderComponent {
public:
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;
  bool convex = false;

protected:
  ColliderShape Shape() const override;
};

}  // namespace engine
