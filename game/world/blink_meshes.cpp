/*
 * Finds both candidate renderers at creation, then at start runs one routine that toggles the
 * chosen one.
 */
#include "game/world/blink_meshes.h"

#include <typeinfo>

#include "engine/core/object.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace game {

void BlinkMeshes::OnCreate() {
  skinMesh = object().GetComponent<engine::SkinnedMeshRenderer>();
  for (const auto& c : object().components()) {
    const engine::Component& component = *c;  // typeid of a plain reference (clang warns on *c)
    // A skinned renderer also converts to MeshRenderer, so only an exact type match singles out
    // the plain one.
    if (c->alive() && typeid(component) == typeid(engine::MeshRenderer)) {
      mesh = static_cast<engine::MeshRenderer*>(c.get());
      break;
    }
  }
}

void BlinkMeshes::OnStart() {
  engine::WeakRef<engine::MeshRenderer> target =
      meshRend ? engine::WeakRef<engine::MeshRenderer>(skinMesh) : mesh;
  if (target) StartRoutine(Blink(target));
}

engine::Routine BlinkMeshes::Blink(engine::WeakRef<engine::MeshRenderer> renderer) {
  // id rises before the test, so passes run with id 1 to 12 and the loop ends at 12.
  do {
    ++id;
    // Looked up again after each wait, since the renderer may be gone by then.
    if (auto* r = renderer.get()) r->SetEnabled(false);
    co_await engine::WaitSeconds{0.1};
    if (auto* r = renderer.get()) r->SetEnabled(true);
    co_await engine::WaitSeconds{0.1};
  } while (id <= 11);
}

}  // namespace game
