/*
 * Turns the object towards its target each frame.
 */
#include "game/world/look_at_player.h"

#include <glm/geometric.hpp>

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace game {

void LookAtPlayer::OnFrame() {
  engine::Object* t = target.get();
  if (!t) return;
  glm::vec3 look = t->node().position() - node().position();
  // A nearly zero vector gives no direction, so the old rotation stays.
  if (glm::length(look) > 1e-5f) node().SetRotation(engine::LookRotation(look, glm::vec3(0, 1, 0)));
}

}  // namespace game
