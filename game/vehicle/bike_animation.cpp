/*
 * Feeds a rider's animator from the vehicle controller, pins hands and feet to grip points,
 * switches between animation and ragdoll, and settles finished stunts with the course host.
 * OnCreate and OnStart fill the weak links, OnFrame then updates the animator's inputs, and
 * OnAnimatorIK sets the limb goals. The speed that OnFrame computes also decides which limbs
 * OnAnimatorIK places. A stunt clip's event ends the stunt through AnimationEnded.
 */
#include "game/vehicle/bike_animation.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/course_host.h"
#include "game/vehicle/play_links.h"
#include "game/vehicle/bike_control.h"

namespace game {

namespace m = engine::math;

// Fills only links that are still empty, so links assigned elsewhere are kept and a second call
// just closes gaps.
void BikeAnimation::Resolve() {
  if (engine::Object* b = myBike.get()) {
    if (!BikeScript) BikeScript = b->GetComponent<BikeControl>();
    if (!bikeRigidbody) bikeRigidbody = b->GetComponent<engine::Rigidbody>();
  }
  if (engine::Object* p = player.get())
    if (!animator) animator = p->GetComponent<engine::Animator>();
}

void BikeAnimation::OnStart() { Resolve(); }

void BikeAnimation::OnCreate() {
  Resolve();
  // The ragdoll starts off: switched on here it would fall and push the vehicle for the
  // physics steps before the first frame switches it off again.
  DisableRagdoll(false);
}

void BikeAnimation::DisableRagdoll(bool ragdoll) {
  // Recorded before the player check, so ragdollOn() reports the last request even when there is
  // no player to apply it to.
  ragdoll_ = ragdoll;
  engine::Object* p = player.get();
  if (!p) return;
  std::vector<engine::Rigidbody*> bodies;
  p->GetComponentsInChildren(bodies, true);
  for (auto* rb : bodies) {
    rb->isKinematic = !ragdoll;
    if (auto* b = rb->body()) b->SetKinematic(!ragdoll);
  }
  std::vector<engine::ColliderComponent*> colliders;
  p->GetComponentsInChildren(colliders, true);
  for (auto* c : colliders) c->SetEnabled(ragdoll);
}

void BikeAnimation::OnFrame() {
  const float dt = static_cast<float>(world().clock().deltaTime);
  BikeControl* bike = BikeScript.get();
  engine::Animator* anim = animator.get();
  if (timer != 0.0f) timer = m::MoveTowards(timer, 0.0f, dt);
  // This holds on every frame of normal riding, so the ragdoll_ test below spares a search of the
  // rider's children each time. The exact comparison relies on MoveTowards landing on 0.
  if (timer == 0.0f) {
    if (anim) anim->SetEnabled(true);
    if (ragdoll_) DisableRagdoll(false);
    // Recovery from a crash: an upward push, then a rotation that keeps the heading and drops
    // pitch and roll. Clearing the flag makes it happen once per crash.
    if (bike && bike->crash) {
      if (engine::Rigidbody* rb = bikeRigidbody.get()) {
        if (auto* b = rb->body()) b->AddForce(glm::vec3(0, 10000.0f, 0));
        float heading = rb->node().eulerAngles().y;
        rb->MoveRotation(m::Euler(0, heading, 0));
      }
      bike->crash = false;
    }
  }
  if (!anim || !anim->enabled() || !bike) return;

  if (bike->speed > 50.0f && bike->grounded) steer = bike->steer;
  else steer = m::MoveTowards(steer, 0.0f, dt * 10.0f);

  if (bike->grounded) {
    grounded = true;
    groundedTime = 2.0f;
  } else {
    // Falls from 2 at 10 per second, so grounded stays true for about 0.2 s after contact is lost
    // and short hops do not disturb the animation.
    groundedTime = m::MoveTowards(groundedTime, 0.0f, dt * 10.0f);
    if (groundedTime == 0.0f) grounded = false;
  }

  speed = bike->speed;
  // Reversing is passed on as a negative speed, which OnAnimatorIK tests as well.
  if (bike->currentGear < 1 && bike->Backward) speed = -bike->speed;

  anim->SetFloat("speed", speed);
  anim->SetFloat("right", steer);
  anim->SetBool("grounded", grounded);
}

void BikeAnimation::OnAnimatorIK(engine::Animator& a) {
  using engine::IKGoal;
  if (!ikActive) {
    a.SetIKPositionWeight(IKGoal::RightHand, 0.0f);
    a.SetIKRotationWeight(IKGoal::RightHand, 0.0f);
    return;
  }
  for (IKGoal g : {IKGoal::RightHand, IKGoal::LeftHand, IKGoal::RightFoot, IKGoal::LeftFoot}) {
    a.SetIKPositionWeight(g, 1.0f);
    a.SetIKRotationWeight(g, 1.0f);
  }
  auto place = [&](IKGoal g, const engine::WeakRef<engine::Object>& point) {
    if (engine::Object* o = point.get()) {
      a.SetIKPosition(g, o->node().position());
      a.SetIKRotation(g, o->node().rotation());
    }
  };
  place(IKGoal::LeftHand, IKPoints.leftHand);
  // At -1 or below, only the left hand gets a new goal. The left foot also needs the controller's
  // own speed to be above 30.
  if (speed > -1.0f) {
    place(IKGoal::RightHand, IKPoints.rightHand);
    place(IKGoal::RightFoot, IKPoints.rightFoot);
    BikeControl* bike = BikeScript.get();
    if (bike && bike->speed > 30.0f) place(IKGoal::LeftFoot, IKPoints.leftFoot);
  }
}

bool BikeAnimation::OnAnimationEvent(std::string_view function) {
  if (function != "AnimationEnded") return false;
  AnimationEnded();
  return true;
}

void BikeAnimation::AnimationEnded() {
  CourseHost* host = FindCourseHost(world());
  if (host) host->ShowReposition(true);
  if (engine::Animator* a = animator.get()) a->SetInteger("Stunt", 0);
  if (host) {
    if (auto* cam = FindLink<FollowCameraLink>(host->followCamera())) cam->SetSwitch(0);
    host->ClearStunt();
    host->PayStunt(kStuntReward);
  }
  paid_ += kStuntReward;
  BikeAnimation* rider = nullptr;
  // The host's current rider may be another component than this one; IK is switched back on there,
  // and here only when the host yields none.
  if (host)
    if (engine::Object* c = host->rider()) rider = c->GetComponentInChildren<BikeAnimation>(true);
  (rider ? rider : this)->ikActive = true;
  if (host) host->ShowBoostParticle(false);
}

void BikeAnimation::Inspect(nlohmann::json& out) const {
  if (engine::Animator* a = animator.get()) {
    a->Describe(out);
    out["animatorEnabled"] = a->enabled();
  }
  out["ikActive"] = ikActive;
  out["grounded"] = grounded;
  out["steer"] = steer;
  out["speed"] = speed;
  out["ragdoll"] = ragdoll_;
  out["paid"] = paid_;
}

}  // namespace game
