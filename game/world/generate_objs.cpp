/*
 * Makes hidden copies of the listed templates at the start. Empty templates are skipped, and
 * without assetPos nothing is made.
 */
#include "game/world/generate_objs.h"

#include "engine/core/object.h"

namespace game {

void GenerateObjs::OnStart() {
  engine::Object* at = assetPos.get();
  if (!at) return;
  for (const engine::Template& t : objs) {
    if (!t) continue;
    engine::Object& copy = world().Instantiate(t, at->node().position(), at->node().rotation(), at);
    copy.SetActive(false);
  }
}

}  // namespace game
