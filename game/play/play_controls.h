#pragma once
// How the gameplay scene wires its controls: the on-screen driving controls go to the
// follow camera (which passes them to the vehicle), except that the nitro control also
// holds the boost ("NitroDown" after the key goes down, "NitroUp" after it goes up), the
// reposition button is the controller's Repos, and pause is the "Pause" command. On the
// keyboard X (as the follow camera reads it) or shift hold the boost and Esc pauses and
// resumes. When the player leaves the game (focus lost, minimised) a ride in progress
// pauses, and stays paused when the player comes back. Sits on the follow camera's
// object, after the camera. A touch on a driving control puts the vehicle in touch mode
// (it reads the pushed values); the arrow keys or space put it back on the keyboard.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/driving_controls_target.h"

namespace game {

class BikeCamera;

class PlayControls : public engine::Component, public DrivingControlsTarget {
public:
  engine::WeakRef<BikeCamera> camera;

  void BikeAccelForward(float amount) override;
  void BikeAccelBack(float amount) override;
  void BikeSteer(float amount) override;
  void BikeHandBrake(bool on) override;
  void BikeShift(bool on) override;
  void RestBike() override;
  void CameraSwitch() override;
  void Pause() override;

  // After the follow camera's own key reading (it sets useBoost on X).
  void OnLateFrame() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  void UseTouch();
  void Nitro(bool held);
  void PlayerLeft();
  bool held_ = false;
  int lifecycleListener_ = 0;
};

}  // namespace game
