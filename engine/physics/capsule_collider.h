#pragma once
// A capsule collider along one local axis; scales with the node's largest scale.
#include "engine/physics/collider_component.h"

namespace engine {

class CapsuleCollider : public ColliderComponent {
public:
  float radius = 0.5f;
  float height = 2.0f;
  CapsuleAxis direction = CapsuleAxis::Y;

protected:
  ColliderShape Shape() const override;
};

}  // namespace engine
