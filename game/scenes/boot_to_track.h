#pragma once
// Until the front end exists, the first scene hands over to the test track.
#include "engine/core/component.h"

namespace game {

class BootToTrack : public engine::Component {
public:
  void OnStart() override;
};

}  // namespace game
