#pragma once
// The rider's animation on a vehicle: feeds the animator from the vehicle controller
// (speed, lean, ground contact), holds hands and feet on the grip points by IK while
// ikActive, keeps the ragdoll off while the animation runs, and settles a stunt when a
// stunt clip calls AnimationEnded.
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace game {

class BikeControl;

struct IKPointsClass {
  engine::WeakRef<engine::Object> rightHand, leftHand, rightFoot, leftFoot;
};

class BikeAnimation : public engine::Component,
                      public engine::AnimationEventReceiver,
                      public engine::AnimatorIKReceiver,
                      public engine::Inspectable {
public:
  static constexpr int kStuntReward = 20;

  engine::WeakRef<engine::Animator> animator;  // taken from `player`
  bool ikActive = true;
  IKPointsClass IKPoints;
  engine::WeakRef<engine::Object> myBike, player, eventPoint;
  engine::WeakRef<engine::Rigidbody> bikeRigidbody;
  engine::WeakRef<BikeControl> BikeScript;
  float timer = 0.0f;  // ragdoll time left
  float steer = 0.0f, speed = 0.0f;
  float groundedTime = 0.0f;
  bool grounded = true;

  // Every rigid body under `player` kinematic = !ragdoll, every collider enabled = ragdoll.
  void DisableRagdoll(bool ragdoll);
  bool ragdollOn() const { return ragdoll_; }
  // End of a stunt clip: back to riding, camera to the follow view, 20 coins.
  void AnimationEnded();
  int paid() const { return paid_; }

  void OnCreate() override;
  void OnStart() override;  // fills what OnCreate could not (fields set after creation)
  void OnFrame() override;
  void OnAnimatorIK(engine::Animator& animator) override;
  bool OnAnimationEvent(std::string_view function) override;

  std::string InspectName() const override { return "BikeAnimation"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void Resolve();
  bool ragdoll_ = false;
  int paid_ = 0;
};

}  // namespace game
