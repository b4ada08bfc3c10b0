// The physics scene's casts: the physics world's hits, with the component behind them.
#include "engine/physics/collider.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
std::optional<PhysicsHit> WithComponent(const std::optional<RaycastHit>& hit) {
  if (!hit) return std::nullopt;
  // userData is untyped, so this cast holds only if a ColliderComponent pointer was stored there,
  // as DeliverEvents also assumes. A null one still yields a hit, so callers must check `collider`
  // before using it.
  return PhysicsHit{*hit, static_cast<ColliderComponent*>(hit->collider ? hit->collider->userData : nullptr)};
}
}  // namespace

// Doesn't run SyncBeforeStep, so a node move still waiting for the next step is not seen by the
// cast.
std::optional<PhysicsHit> PhysicsScene::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask, bool includeTriggers) const {
  return WithComponent(physics_->Raycast(origin, direction, maxDistance, layerMask, includeTriggers));
}

// Takes no trigger flag, unlike Raycast; the physics world's Linecast decides how triggers are
// treated.
std::optional<PhysicsHit> PhysicsScene::Linecast(glm::vec3 from, glm::vec3 to, std::uint32_t layerMask) const {
  return WithComponent(physics_->Linecast(from, to, layerMask));
}

}  // namespace engine
