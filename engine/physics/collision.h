#pragma once
// A contact with another solid collider, as a component sees it (OnCollision).
#include <glm/vec3.hpp>

namespace engine {

class ColliderComponent;

struct Collision {
  ColliderComponent* other = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // towards this object
  glm::vec3 relativeVelocity{0.0f};
  float impulse = 0.0f;
  bool enter = true;  // false: contact ended
};

}  // namespace engine
