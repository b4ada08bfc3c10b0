#pragma once
// A sphere collider; the radius scales with the node's largest scale.
#include "engine/physics/collider_component.h"

namespace engine {

class SphereCollider : public ColliderComponent {
public:
  float radius = 0.5f;

protected:
  ColliderShape Shape() const override;
};

}  // namespace engine
