#pragma once
// Receives the opening cutscene's signals: the fade image over the cutscene is shown at
// the "PlayEvent" marker, and the cutscene's end hands over to the gameplay controller.
#include "engine/core/component.h"

namespace engine {
class Timeline;
}

namespace game {

class TimelineManager : public engine::Component {
public:
  void PlayEvent();          // shows the gameplay interface's cutsceneFade
  void CutsceneCompleted();  // the gameplay controller ends the cutscene and places the vehicle

  // Binds a timeline's "PlayEvent" marker and its end to the two signals.
  void BindTo(engine::Timeline& timeline);
};

}  // namespace game
