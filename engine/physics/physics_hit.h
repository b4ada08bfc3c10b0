#pragma once
// A hit of a cast through the physics scene, with the component behind the collider.
#include "engine/physics/raycast_hit.h"

namespace engine {

class ColliderComponent;

struct PhysicsHit {
  RaycastHit hit;
  ColliderComponent* collider = nullptr;
};

}  // namespace engine
