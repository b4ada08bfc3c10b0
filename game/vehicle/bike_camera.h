#pragma once
// The follow camera of the player's vehicle, on the gameplay camera. It follows the
// vehicle from behind (pulling in when scenery blocks the view), cuts to the vehicle's
// stunt views while a stunt plays, eases its field of view towards `maximumFOV`, looks
// at the rider after a crash, fills the dashboard, and is the entry point through
// which the on-screen driving controls reach the vehicle controller.
//
// It places the camera in the late frame phase, after the vehicle has moved and
// leaned; a component that corrects the placement (the occlusion pull-in) must come
// after it on the same object.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/scene_event.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/driving_controls_target.h"

namespace engine {
class CameraComponent;
class Node;
class Object;
class Rigidbody;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class BikeControl;

struct BikeUIClass {
  engine::WeakRef<engine::UiImage> tachometerNeedle;  // turned by the engine speed
  engine::WeakRef<engine::UiImage> barShiftGUI;       // nitro bar, scaled along x by the charge
  engine::WeakRef<engine::Text> speedText;
  engine::WeakRef<engine::Text> GearText;
};

class BikeCamera : public engine::Component, public DrivingControlsTarget, public engine::Inspectable {
public:
  engine::WeakRef<engine::Object> target;    // the vehicle
  engine::WeakRef<engine::Object> target2;   // the pivot the follow view orbits (the vehicle's camera target)
  engine::WeakRef<engine::Object> BikerMan;  // the rider, looked at after a crash
  float smooth = 0.3f;     // seconds: smoothing time of the heading
  float distance = 5.0f;   // metres behind the aim point
  float height = 1.0f;     // metres: aim point above the pivot
  float Angle = 20.0f;     // degrees of pitch of the follow view
  float maximumFOV = 60.0f;  // degrees the field of view eases towards
  float delay1 = 0.3f;     // position blend per frame while entering a stunt view
  float delay2 = 0.3f;     // rotation blend per frame while entering a stunt view
  std::vector<engine::WeakRef<engine::Object>> cameraSwitchView;  // stunt views, from the vehicle
  BikeUIClass BikeUI;
  std::uint32_t lineOfSightMask = 0;  // layers that block the view; none by default
  float yVelocity = 0.0f;  // heading smoothing state, degrees per second
  int Switch = 0;          // 0 follow view; n >= 1 stunt view n (list entry n - 1)
  int gearst = 0;          // gear shown
  float thisAngle = -150.0f;  // tachometer needle angle, degrees
  float restTime = 0.0f;   // seconds until RestBike works again
  engine::WeakRef<engine::Rigidbody> myRigidbody;
  engine::WeakRef<BikeControl> bikeScript;
  engine::WeakRef<engine::CameraComponent> cam;
  int PLValue = 0;         // light bar toggle state
  // What the on-screen pause control does (the scene binds it).
  engine::SceneEvent pauseAction;

  // On-screen controls. The brake control's amount (0..1) reaches the controller as
  // the negative throttle it reads for braking and reverse.
  void BikeAccelForward(float amount) override;
  void BikeAccelBack(float amount) override;
  void BikeSteer(float amount) override;
  void BikeHandBrake(bool on) override;
  void BikeShift(bool on) override;
  // Pushes the vehicle up and sets it upright on its heading; then rests 2 seconds.
  void RestBike() override;
  // Next stunt view, back to the follow view after the last.
  void CameraSwitch() override;
  void Pause() override { pauseAction.Invoke(); }
  void PoliceLightSwitch();
  // Puts the camera at the second stunt view.
  void Rot();

  // The view in use: "follow", "stunt N" or "crash". A Switch naming a view the vehicle
  // does not have keeps the follow view.
  const char* ViewName() const;
  bool HasView(int view) const;

  void OnCreate() override;
  void OnLateFrame() override;

  std::string InspectName() const override { return "BikeCamera"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void PickUpTarget();
  void ShowBikeUI();
  void FollowView(float dt);
  engine::Routine CamSwitch();
  void BlendTowards(const engine::Node& view, float positionShare, float rotationShare);
  engine::Object* lastTarget_ = nullptr;
  bool crashView_ = false;
  // The blend towards a stunt view, in the view's parent frame (see BlendTowards).
  const engine::Node* blendFrame_ = nullptr;
  glm::vec3 blendPosition_{0.0f};
  glm::quat blendRotation_{1, 0, 0, 0};
};

}  // namespace game
