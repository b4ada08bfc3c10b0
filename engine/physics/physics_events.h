#pragma once
// Events the world collects during PhysicsWorld::Step and hands out afterwards.
#include <glm/vec3.hpp>

namespace engine {

class Collider;

enum class ContactPhase { Enter, Exit };

// A trigger began or stopped overlapping another (non-trigger) collider. Overlap is
// taken from the narrow phase (penetrating contact points), not bounding boxes.
struct TriggerEvent {
  Collider* trigger = nullptr;
  Collider* other = nullptr;
  ContactPhase phase = ContactPhase::Enter;
};

// Two solid colliders began or stopped touching. `a` and `b` are ordered by creation.
struct CollisionEvent {
  Collider* a = nullptr;
  Collider* b = nullptr;
  ContactPhase phase = ContactPhase::Enter;
  glm::vec3 point{0.0f};             // deepest contact point, world
  glm::vec3 normal{0.0f};            // from b towards a
  glm::vec3 relativeVelocity{0.0f};  // velocity of a minus b at the point, before the solve
  float impulse = 0.0f;              // N·s, sum of the normal impulses of the step (Enter)
};

}  // namespace engine
