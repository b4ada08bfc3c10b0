#pragma once
// The physics world over Bullet 3: bodies, colliders, wheels, queries and events.
// The caller owns the clock: one Step(dt) is exactly one Bullet step (the game steps
// 0.02 s). Handles returned by Create* belong to the caller; destroy them before the
// world (a handle outliving its world becomes inert).
//
// Events: contacts are read after each step and turned into trigger and collision
// Enter/Exit events, queued until TakeTriggerEvents/TakeCollisionEvents. Within one
// step exits come before entries. A collider that is disabled yields exits after the
// next step; a collider that is destroyed yields none, and queued events naming it
// are dropped, so a drained event never holds a dangling pointer. Two triggers never
// pair; a trigger carried by a body also meets static colliders.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/work_observer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/physics_body.h"

namespace engine {

namespace detail {
struct WorldState;
struct Access;
}  // namespace detail

class PhysicsWheel;

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances by dt seconds (> 0): forces and gravity, wheels, drag, one Bullet step,
  // then events. A bad dt is logged and ignored.
  void Step(float dt);

  glm::vec3 Gravity() const;  // default (0, −9.81, 0)
  void SetGravity(glm::vec3 gravity);

  std::unique_ptr<PhysicsBody> CreateBody(const PhysicsBodyDesc& desc);
  // body == nullptr makes a static collider. Returns nullptr (and logs why) for a bad
  // shape: non-positive sizes, a hull under 4 points, mesh indices out of range.
  std::unique_ptr<Collider> CreateCollider(const ColliderDesc& desc, PhysicsBody* body = nullptr);
  // A wheel on `body` with its hard point at `localPosition` (body frame).
  std::unique_ptr<PhysicsWheel> CreateWheel(PhysicsBody& body, glm::vec3 localPosition);

  // Casts skip disabled colliders, colliders whose layer is not in layerMask, triggers
  // unless includeTriggers, and every collider of ignoreBody. direction need not be
  // unit length. Nothing is hit from inside a shape.
  std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    std::uint32_t layerMask = kAllLayers,
                                    bool includeTriggers = false,
                                    const PhysicsBody* ignoreBody = nullptr) const;
  std::optional<RaycastHit> Linecast(glm::vec3 from, glm::vec3 to,
                                     std::uint32_t layerMask = kAllLayers,
                                     bool includeTriggers = false) const;
  // Sweeps a sphere; distance is how far its centre travelled, point the contact.
  std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                       float maxDistance, std::uint32_t layerMask = kAllLayers,
                                       bool includeTriggers = false,
                                       const PhysicsBody* ignoreBody = nullptr) const;

  // Told just before and just after the world hands work to Bullet (each step, each
  // batch of static colliders added, each cast, the wheels' included) and to the wheel
  // model. Benchmarks split a frame's time with it. nullptr removes it.
  void SetWorkObserver(WorkObserver* observer);

  std::vector<TriggerEvent> TakeTriggerEvents();
  std::vector<CollisionEvent> TakeCollisionEvents();

 private:
  friend struct detail::Access;
  std::unique_ptr<detail::WorldState> state_;
};

}  // namespace engine
