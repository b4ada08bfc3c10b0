#include "game/world/player_camera_masking.h"

#include <glm/geometric.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_scene.h"

namespace game {

namespace {
bool IsPartOf(const engine::Object* o, const engine::Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}
}  // namespace

void PlayerCameraMasking::OnLateFrame() {
  engine::Object* p = player.get();
  engine::PhysicsScene* physics = engine::PhysicsOf(world());
  if (!p || !physics) return;
  glm::vec3 from = p->node().position();
  glm::vec3 to = node().position();
  glm::vec3 line = to - from;
  float length = glm::length(line);
  if (length < 1e-4f) return;
  // Trigger volumes are left out of the cast rather than ending it: a checkpoint volume
  // between the player and a wall must not let the wall hide the player.
  auto hit = physics->Raycast(from, line / length, length, occlusionLayerMask, false);
  if (!hit) return;
  if (hit->collider && IsPartOf(&hit->collider->object(), *p)) return;
  node().SetPosition(hit->hit.point + hit->hit.normal * 0.2f);
}

}  // namespace game
