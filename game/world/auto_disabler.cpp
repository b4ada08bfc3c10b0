/*
 * Acts on the report that opens a contact and ignores the others.
 */
#include "game/world/auto_disabler.h"

#include "engine/core/object.h"
#include "engine/physics/collision.h"

namespace game {

void AutoDisabler::OnCollision(const engine::Collision& collision) {
  if (collision.enter) object().Destroy();
}

}  // namespace game
