/*
 * Scrolls a texture by setting its offset from the clock.
 */
#include "game/world/move_chain.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void MoveChain::OnCreate() { rend = object().GetComponent<engine::MeshRenderer>(); }

void MoveChain::OnFrame() {
  engine::MeshRenderer* r = rend.get();
  if (!r || r->materials.empty()) return;
  // Computed from total time, not accumulated: speed 0.5 after 20 seconds gives 0.1.
  float offset = static_cast<float>(world().clock().time) * scrollSpeed / 100.0f;
  r->material().textureOffset = {offset, 0.0f};
}

}  // namespace game
