/*
 * Moves the texture offsets stored in an object's MeshRenderer, scaled by frame time.
 */
#include "engine/render/texture_scroll.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void TextureScroll::OnFrame() {
  auto* r = object().GetComponent<MeshRenderer>();
  if (!r) return;
  const float dt = static_cast<float>(world().clock().deltaTime);
  for (Material& m : r->materials) {
    m.textureOffset += speed * dt;
    // Floor wraps backward scrolling too: -0.1 minus -1 gives 0.9.
    m.textureOffset -= glm::floor(m.textureOffset);
  }
}

}  // namespace engine
