#pragma once
// The test track's control mode and pause: the bike switches to touch input while the
// on-screen controls are used (they reach it through the follow camera) and back to
// the keyboard when a driving key is pressed. Also runs the pause panel.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/bike_control.h"

namespace game {

class TrackControls : public engine::Component {
public:
  engine::WeakRef<BikeControl> bike;
  engine::WeakRef<engine::Object> pausePanel;

  void UseTouch();
  void SetPaused(bool paused);
  void OnFrame() override;
};

}  // namespace game
