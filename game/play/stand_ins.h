#pragma once
// Built-in stand-ins for the components the course, camera and finish code will put on
// the vehicle, the follow camera and the finish object. They implement the links the
// gameplay controller uses (play_links.h) with the least behaviour a level needs to be
// played: checkpoints, falls and the finish by trigger tag, health, a chase camera that
// forwards the on-screen controls and the nitro key, and a finish that lights up.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "game/play/play_links.h"
#include "game/vehicle/driving_controls_target.h"

namespace engine {
class CameraComponent;
}

namespace game {

class BikeControl;
class ChaseCamera;

// On the vehicle: trigger tags "CheckPoint" (saves the put-back place and says so),
// "Fall" (a fall into water or off the course) and "Finish" (once).
class BuiltInVehicleRules : public engine::Component, public VehicleRulesLink {
public:
  int healthValue = 3;
  engine::WeakRef<engine::Object> camTargetObj;
  engine::WeakRef<engine::Object> nitroObj;
  bool audioMuted = false;  // what the controller last asked for
  bool finished = false;

  int health() const override { return healthValue; }
  void SetHealth(int h) override { healthValue = h; }
  engine::Object* camTarget() const override { return camTargetObj.get(); }
  void SetAudioMuted(bool mute) override;
  engine::Object* nitro() const override { return nitroObj.get(); }
  void FollowPath(engine::Object*) override {}

  void OnTriggerEnter(engine::ColliderComponent& other) override;
};

// On the follow camera's object, beside a ChaseCamera and a camera: targets, the
// field-of-view limit (the view widens towards it while boosting), the on-screen
// controls and the keys: X (or the nitro button) holds the boost, Esc pauses and resumes.
class ChaseCameraLink : public engine::Component, public FollowCameraLink, public DrivingControlsTarget {
public:
  float maxFOV = 60.0f;
  int switchView = 0;
  bool filtersOn = false;
  int shaderTriggers = 0;
  engine::WeakRef<engine::Object> filterOverlay;  // shown while the screen filters are on

  void SetTargets(engine::Object* target, engine::Object* target2) override;
  float maximumFOV() const override { return maxFOV; }
  void SetMaximumFOV(float degrees) override { maxFOV = degrees; }
  void SetSwitch(int view) override { switchView = view; }
  void TriggerShader() override { ++shaderTriggers; }
  void SetScreenFilters(bool on) override;

  void BikeAccelForward(float amount) override;
  void BikeAccelBack(float amount) override;
  void BikeSteer(float amount) override;
  void BikeHandBrake(bool on) override;
  void BikeShift(bool on) override;  // the nitro control
  void RestBike() override;          // the reposition button
  void CameraSwitch() override;
  void Pause() override;

  void OnFrame() override;
  void OnLateFrame() override;

private:
  BikeControl* Bike() const;
  void Nitro(bool held);
  engine::WeakRef<engine::Object> target_;
  bool nitroHeld_ = false;
};

// On the finish object.
class FinishDisplay : public engine::Component, public FinishLink {
public:
  std::vector<engine::WeakRef<engine::Object>> particle, celebration;
  std::vector<engine::WeakRef<engine::Object>> containers;  // recoloured at the finish
  int victory = 0;
  bool animating = false;

  void EnableFinishAnimation() override { animating = true; }
  void ApplyFinishMaterials() override;
  void ShowParticle() override;
  void ShowCelebration() override;
  void SetVictory(int pose) override { victory = pose; }
  void OnFrame() override;  // the celebration spins while it shows
};

}  // namespace game
