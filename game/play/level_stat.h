#pragma once
// The component on the root of every level template: where the finish goes, the stunt
// group shown again after a put-back, the moving track pieces, the opening cutscene and
// the level's path.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Object;
}

namespace game {

class LevelStat : public engine::Component {
public:
  engine::WeakRef<engine::Object> initialCutscene;  // played when showCutscene is set; may be empty
  engine::WeakRef<engine::Object> finishObjPos;     // default: the template's child 0
  engine::WeakRef<engine::Object> stunts;           // default: the template's child 1
  std::vector<engine::WeakRef<engine::Object>> animatedTracks;  // hidden at creation
  engine::WeakRef<engine::Object> splineComputer;   // the object carrying the path, or empty

  // Fills the defaults left empty and hides every moving track piece.
  void OnCreate() override;
};

}  // namespace game
