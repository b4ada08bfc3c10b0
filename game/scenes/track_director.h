#pragma once
// Starts the test track's music at the stored volumes: loads the pause panel's sliders
// from the store, which sets the mixers through the panel's own operations.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class SoundManager;

class TrackDirector : public engine::Component {
public:
  engine::WeakRef<SoundManager> settings;  // the pause panel's (hidden at the start)
  void OnStart() override;
};

}  // namespace game
