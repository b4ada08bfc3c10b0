#pragma once
// Starts the test track's music at the stored volumes.
#include "engine/core/component.h"

namespace game {

class TrackDirector : public engine::Component {
public:
  void OnStart() override;
};

}  // namespace game
