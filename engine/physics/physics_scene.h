#pragma once
// The physics scene: a world service that steps the physics world and keeps nodes and
// bodies in step.
//
// Each physics step (World phase PhysicsStep, after every component's OnPhysicsStep):
//   1. bodies and colliders whose node was moved by game code are moved to it (bodies
//      are compared by value; a static collider is synced only after its node told
//      it of a change, so unmoved statics cost nothing)
//   2. the physics world steps once (0.02 s)
//   3. nodes of dynamic bodies take their body's pose
//   4. trigger and collision events go to every component of both objects
//      (OnTriggerEnter/Exit with the other collider; OnCollision), inside the world's
//      busy scope: a handler may add components or destroy objects; components added
//      during delivery get the next event, destroyed ones get no further event
// A collider belongs to the nearest Rigidbody on its object or an ancestor; without
// one it is static. Its tag and layer are its object's.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/hook_handle.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_hit.h"

namespace engine {

class World;
class PhysicsWorld;
class Rigidbody;
class ColliderComponent;

class PhysicsScene {
public:
  // Registers itself as the world's service<PhysicsScene>() and its step hook; both are
  // withdrawn when the scene goes (world.Install<PhysicsScene>(world) lets the world own it).
  explicit PhysicsScene(World& world);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  PhysicsWorld& physics() { return *physics_; }
  void Step(double dt);

  std::optional<PhysicsHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    std::uint32_t layerMask = 0xFFFFFFFFu, bool includeTriggers = false) const;
  std::optional<PhysicsHit> Linecast(glm::vec3 from, glm::vec3 to, std::uint32_t layerMask = 0xFFFFFFFFu) const;

private:
  friend class Rigidbody;
  friend class ColliderComponent;
  void SyncBeforeStep();
  void SyncAfterStep();
  void DeliverEvents();
  World& world_;
  std::unique_ptr<PhysicsWorld> physics_;
  ServiceHandle service_;
  HookHandle stepHook_;
  std::vector<Rigidbody*> bodies_;
  std::vector<ColliderComponent*> movedStatics_;  // static colliders whose node changed
  std::vector<ColliderComponent*> syncing_;       // the list being synced (kept for its capacity)
};

PhysicsScene* PhysicsOf(World& world);

}  // namespace engine
