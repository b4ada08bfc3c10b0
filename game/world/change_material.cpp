/*
 * Draws one material set at random and copies it onto the renderer each time the component is
 * enabled.
 */
#include "game/world/change_material.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void ChangeMaterial::OnEnable() {
  engine::MeshRenderer* r = meshRenderer.get();
  if (!r || carMats.empty()) return;
  // pick indexes carMats directly, so the range has to leave out its upper bound.
  int pick = world().random().Range(0, static_cast<int>(carMats.size()));
  const MatsClass& entry = carMats[static_cast<std::size_t>(pick)];
  if (entry.mats.empty()) {
    engine::log::Warning(object().Path() + ": ChangeMaterial entry " + std::to_string(pick) + " has no materials");
    return;
  }
  r->materials = entry.mats;
}

}  // namespace game
