#pragma once
// Hides its object `delay` seconds of game time after each time it is shown. Hiding it
// earlier cancels the pending hide, so every showing gets the full delay.
#include "engine/core/component.h"

namespace game {

class AutoDisable : public engine::Component {
public:
  float delay = 2.0f;  // seconds of game time

  void OnEnable() override;
  void DisableIt();

private:
  engine::Routine DisableAfterDelay();
};

}  // namespace game
