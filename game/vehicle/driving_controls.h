#pragma once
// The on-screen driving controls of the gameplay scene, laid out the way phone bike
// games do: steering arrows bottom-left under the left thumb, brake and accelerate
// bottom-right under the right thumb with nitro above accelerate, and the reposition,
// camera and pause buttons along the top right.
//
// Hold controls forward press and release: accelerate 1 / 0, brake (reverse) 1 / 0,
// nitro on / off, steering -1 (left) or +1 (right) and 0 when let go. With both arrows
// held the one pressed last wins; letting it go returns to the other. A thumb can slide
// between the arrows (and between brake and accelerate) without lifting. Taps:
// reposition (RestBike), camera (CameraSwitch), pause (Pause). Hiding the controls
// releases everything held, so nothing stays pressed behind a pause panel.
//
// Objects under the controls' root (for scene code and scripts):
//   DrivingControls/SteerLeft, SteerRight, Brake, Accelerate, Nitro, Reposition, Camera,
//   Pause, and HandBrake when asked for. Reposition's first child is the "Health" label.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/vehicle/driving_controls_target.h"

namespace game {

class DrivingControls : public engine::Component {
public:
  engine::WeakRef<engine::Button> steerLeft, steerRight, brake, accelerate, nitro, handBrake;
  engine::WeakRef<engine::Button> reposition, cameraSwitch, pause;
  engine::WeakRef<engine::Text> healthLabel;

  // The target must outlive the controls, or pass its life token (a component's
  // lifeToken()) so that calls stop once it is gone.
  void SetTarget(DrivingControlsTarget* target, std::shared_ptr<bool> lifeToken = {});
  DrivingControlsTarget* target() const;

  float steer() const { return steer_; }
  void SteerPressed(int direction);   // -1 or +1
  void SteerReleased(int direction);
  void SetHealth(int health);

private:
  void ApplySteer();
  DrivingControlsTarget* target_ = nullptr;
  std::shared_ptr<bool> token_;
  std::vector<int> held_;  // steering directions, in press order
  float steer_ = 0;
};

struct DrivingControlsOptions {
  bool handBrakeButton = false;  // an extra hold button above the brake
  float margin = 36;             // from the screen edges, canvas units
};

// Builds the controls under `canvas` (a Canvas object, or a full-screen child of one).
DrivingControls& BuildDrivingControls(engine::World& world, engine::Object& canvas,
                                      DrivingControlsTarget* target = nullptr,
                                      const DrivingControlsOptions& options = {});

}  // namespace game
