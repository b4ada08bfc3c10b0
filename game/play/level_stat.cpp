/*
 * Resolves unset references by child order, so the template's first two children must keep their
 * places.
 */
#include "game/play/level_stat.h"

#include "engine/core/object.h"

namespace game {

void LevelStat::OnCreate() {
  engine::Object& root = object();
  if (!finishObjPos) finishObjPos = root.child(0);
  if (!stunts) stunts = root.child(1);
  for (auto& track : animatedTracks)
    if (track) track->SetActive(false);
}

}  // namespace game
