#pragma once
// The test track's stand-in for the follow camera's control operations: forwards the
// on-screen controls to the bike, which switches to touch input while they are used
// and back to the keyboard when a driving key is pressed. Also runs the pause panel
// and the dashboard.
#include <utility>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/text.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/driving_controls_target.h"

namespace game {

class TrackControls : public engine::Component, public DrivingControlsTarget {
public:
  engine::WeakRef<BikeControl> bike;
  engine::WeakRef<engine::Object> pausePanel;
  engine::WeakRef<engine::Text> speedText, gearText;

  void BikeAccelForward(float amount) override { Touch([&](BikeControl& b) { b.accelFwd = amount; }); }
  void BikeAccelBack(float amount) override { Touch([&](BikeControl& b) { b.accelBack = -amount; }); }
  void BikeSteer(float amount) override { Touch([&](BikeControl& b) { b.steerAmount = amount; }); }
  void BikeHandBrake(bool on) override { Touch([&](BikeControl& b) { b.brake = on; }); }
  void BikeShift(bool on) override { Touch([&](BikeControl& b) { b.shift = on; }); }
  void RestBike() override;
  void CameraSwitch() override {}
  void Pause() override { SetPaused(true); }

  void SetPaused(bool paused);
  void OnFrame() override;

private:
  template <class F>
  void Touch(F&& set) {
    BikeControl* b = bike.get();
    if (!b) return;
    b->controlMode = ControlMode::touch;
    std::forward<F>(set)(*b);
  }
};

}  // namespace game
