#pragma once
// A box collider: `size` in the object's frame, scaled with the node.
#include "engine/physics/collider_component.h"

namespace engine {

class BoxCollider : public ColliderComponent {
public:
  glm::vec3 size{1.0f};

protected:
  ColliderShape Shape() const override;
};

}  // namespace engine
