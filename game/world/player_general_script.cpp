/*
 * Turns contacts with the course's trigger volumes into effects on the player's vehicle: boosts,
 * drag changes, stunt poses, checkpoints, the finish and falls. Each entry starts a routine that
 * reads the volume's settings record and tag and works through three stages, some of which wait.
 * Speed and drag go to the physics body, while screen, camera and run state go through the course
 * host, which is looked up at each use. Routines of several volumes can overlap, and they share
 * the vehicle's `temp` flag and its base drag. A link component gives the gameplay controller
 * access to the same state.
 */
#include "game/world/player_general_script.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/path/path_components.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/state/sound_handler.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/course_host.h"
#include "game/world/ambiance_general_script.h"
#include "game/vehicle/performing_stunt.h"
#include "game/vehicle/vehicle_audio.h"

namespace game {

namespace {

// The gameplay controller's view of the rules (its names would clash with the fields).
class PlayerRulesLink : public engine::Component, public VehicleRulesLink {
public:
  // Looked up on each call rather than stored, so the link holds no pointer that could go stale.
  // Without rules the getters answer 0 or null.
  PlayerGeneralScript* rules() const { return object().GetComponent<PlayerGeneralScript>(); }
  int health() const override { return rules() ? rules()->health : 0; }
  void SetHealth(int h) override {
    if (PlayerGeneralScript* r = rules()) r->health = h;
  }
  engine::Object* camTarget() const override { return rules() ? rules()->camTarget.get() : nullptr; }
  // Every sound of the vehicle (engine layers, nitro, gears, crash, tyres, siren) sits
  // under its "AllAudio" object; a vehicle without one has only its controller's.
  void SetAudioMuted(bool mute) override {
    // The object recorded in the rules comes first, and the search by name is used only when there
    // is none. If neither way yields a VehicleAudio, the controller's own sounds are switched
    // instead.
    engine::Object* all = rules() ? rules()->allAudio.get() : nullptr;
    if (auto* sounds = all ? all->GetComponent<VehicleAudio>() : VehicleAudioOf(object())) sounds->SetMuted(mute);
    else if (auto* control = object().GetComponent<BikeControl>()) control->HandleBikeSounds(mute);
  }
  engine::Object* nitro() const override { return rules() ? rules()->nitro.get() : nullptr; }
  void FollowPath(engine::Object* path) override {
    // An existing projector below the root is reused, and one is added to the root only when none
    // is found. A null path, or an object without a PathComponent, passes null to SetPath.
    auto* projector = object().GetComponentInChildren<engine::SplineProjector>(true);
    if (!projector) projector = &object().AddComponent<engine::SplineProjector>();
    projector->SetPath(path ? path->GetComponent<engine::PathComponent>() : nullptr);
  }
};

void SetShown(const engine::WeakRef<engine::Object>& o, bool shown) {
  if (engine::Object* obj = o.get()) obj->SetActive(shown);
}

// Each renderer receives its own copy of the whole list, replacing the one it had. Objects that
// are gone or have no MeshRenderer are skipped.
void GiveMaterials(const std::vector<engine::WeakRef<engine::Object>>& objects,
                   const std::vector<engine::Material>& materials) {
  if (materials.empty()) return;  // a renderer keeps at least one material
  for (const auto& o : objects)
    if (engine::Object* obj = o.get())
      if (auto* r = obj->GetComponent<engine::MeshRenderer>()) r->materials = materials;
}

}  // namespace

// --- creation, health, links ---------------------------------------------------------------

void PlayerGeneralScript::OnCreate() {
  // The body reference must be set before the drag is read, because CurrentDrag goes through it.
  // The value read here becomes the base drag that later volumes restore.
  rb = object().GetComponent<engine::Rigidbody>();
  drag = CurrentDrag();
  bikeControl = object().GetComponent<BikeControl>();
  if (immortal) health = 10000;
  // Added only when absent, so an object that already carries the link does not get a second one.
  if (!object().GetComponent<PlayerRulesLink>()) object().AddComponent<PlayerRulesLink>();
}

// Whichever handler ends the stunt, the camera goes back to the follow view and the
// level's stunt flags clear (else a stunt ended by a paying handler would leave the
// camera on the stunt view for the rest of the run).
void PlayerGeneralScript::StuntDoneNow() {
  CourseHost* gm = host();
  // Once the run is over, the button, the camera and the stunt flags are left alone, but the
  // sparkle is still hidden.
  if (gm && !gm->runOver()) gm->ShowReposition(true);
  SetShown(sparkleParticle, false);
  if (gm && !gm->runOver()) {
    SetSwitch(0);
    gm->ClearStunt();
  }
}

CourseHost* PlayerGeneralScript::host() const { return FindCourseHost(world()); }

// --- small steps -----------------------------------------------------------------------------

float PlayerGeneralScript::CurrentDrag() const {
  engine::Rigidbody* r = rb.get();
  if (!r) return 0.0f;
  // The live body's value wins. Before a body exists, the component's configured drag stands in,
  // which lets OnCreate read a base value early.
  return r->body() ? r->body()->Drag() : r->drag;
}

void PlayerGeneralScript::SetDrag(float d) {
  // Acts on the live body only: without one the call does nothing, and the component's configured
  // drag is not changed.
  if (engine::Rigidbody* r = rb.get(); r && r->body()) r->body()->SetDrag(d);
}

void PlayerGeneralScript::ScaleVelocity(float k) {
  // Scales the whole vector, so a positive factor changes the speed and keeps the direction.
  if (engine::Rigidbody* r = rb.get(); r && r->body()) r->body()->SetLinearVelocity(r->body()->LinearVelocity() * k);
}

void PlayerGeneralScript::SetSwitch(int view) {
  CourseHost* gm = host();
  if (auto* cam = gm ? FindLink<FollowCameraLink>(gm->followCamera()) : nullptr) cam->SetSwitch(view);
}

void PlayerGeneralScript::BoostFlash() {
  if (CourseHost* gm = host()) gm->FlashScreen();
}

void PlayerGeneralScript::ShowBoostParticle(bool on) {
  if (CourseHost* gm = host()) gm->ShowBoostParticle(on);
}

// Lets the forced stunt skip its camera change, effects and wait when no pose could follow.
bool PlayerGeneralScript::RiderHasAnimator() const {
  CourseHost* gm = host();
  engine::Object* rider = gm ? gm->rider() : nullptr;
  return rider && rider->GetComponent<engine::Animator>();
}

void PlayerGeneralScript::Note(std::string action) { lastAction_ = std::move(action); }

// --- the stunt pose --------------------------------------------------------------------------

bool PlayerGeneralScript::StuntPose(AmbianceGeneralScript* volume) {
  CourseHost* gm = host();
  engine::Object* rider = gm ? gm->rider() : nullptr;
  engine::Animator* animator = rider ? rider->GetComponent<engine::Animator>() : nullptr;
  // Leaves before anything has changed, and the false result tells the booster stage to skip its
  // second wait.
  if (!animator) return false;
  SetShown(sparkleParticle, false);
  int pose = world().random().Range(1, 4);
  // The volume's temp marks its voice line as played, so another pose stays silent until a caller
  // clears the flag. It is set even when there is no sound handler or no voice line to choose
  // from.
  if (volume && !volume->temp) {
    volume->temp = true;
    if (SoundHandler* sound = SoundHandler::instance.get(); sound && !sound->stuntVo.empty())
      sound->StuntVO(world().random().Range(0, static_cast<int>(sound->stuntVo.size())));
  }
  animator->SetInteger("Stunt", pose);
  if (auto* riding = rider->GetComponentInChildren<BikeAnimation>(true)) riding->ikActive = false;
  gm->ShowReposition(false);
  ++stuntPoses_;
  Note("stunt pose " + std::to_string(pose));
  return true;
}

// --- entering and leaving volumes -------------------------------------------------------------

void PlayerGeneralScript::OnTriggerEnter(engine::ColliderComponent& other) { StartRoutine(TriggereEnterFun(&other)); }

// Leaving acts at once, outside the entry routine, and so may come while that routine is still
// waiting.
void PlayerGeneralScript::OnTriggerExit(engine::ColliderComponent& other) {
  auto* a = other.object().GetComponent<AmbianceGeneralScript>();
  if (a && a->normalShader) GiveMaterials(a->objToChangeShader, a->normalMat);
}

// Runs as a routine of the vehicle, so hiding the volume during a wait does not stop it. The
// stages run in order, and a volume with several flags can act in each of them.
engine::Routine PlayerGeneralScript::TriggereEnterFun(engine::WeakRef<engine::ColliderComponent> other) {
  // This raw pointer is used only before the first wait. What is needed later is held in weak
  // references, and the tag is copied, because the volume may be gone when the routine resumes.
  engine::ColliderComponent* collider = other.get();
  if (!collider) co_return;
  engine::WeakRef<engine::Object> volumeObject(&collider->object());
  engine::WeakRef<AmbianceGeneralScript> settings(collider->object().GetComponent<AmbianceGeneralScript>());
  const std::string tag = collider->tag();
  // A flag of the record reads false once the record is gone (or was never there).
  auto flag = [&settings](bool AmbianceGeneralScript::*f) {
    // A true result also proves that the record exists, so code may use settings directly up to
    // the next co_await. After a wait the reference must be tested again.
    AmbianceGeneralScript* a = settings.get();
    return a && a->*f;
  };

  // Stage 1: the booster.
  if (flag(&AmbianceGeneralScript::booster) && !temp) {
    // Held for the whole stage so that a second booster cannot start meanwhile: 0.4 seconds when a
    // pose is struck, 0.2 when there is no animator.
    temp = true;
    if (CourseHost* gm = host()) gm->MarkStunt();
    SetSwitch(1);
    AmbianceGeneralScript* a = settings.get();
    a->UpdateEndPointDistance();
    // A standing vehicle has no finite factor: the boost is skipped, the stunt still runs.
    BikeControl* control = bikeControl.get();
    float speed = control ? control->speed : 0.0f;
    // The factor turns the distance into a speed of the same number: at distance 60 and speed 20
    // it is 3, so the velocity triples. The faster the vehicle already is, the smaller the factor.
    if (speed > 0.0f) ScaleVelocity(a->endPointDistance / speed);
    BoostFlash();
    ShowBoostParticle(true);
    Note("booster");
    co_await engine::WaitSeconds{0.2};
    if (StuntPose(settings.get())) co_await engine::WaitSeconds{0.2};
    // Clears the volume's mark so that its voice line can play on the next pass.
    if (AmbianceGeneralScript* later = settings.get()) later->temp = false;
    temp = false;
  }

  // Stage 2: the forced-stunt prelude, then the first matching rule.
  if (flag(&AmbianceGeneralScript::forceStunt)) {
    // Cleared first because StuntPose plays the voice line only while this is false, so a forced
    // stunt can speak on every entry.
    settings->temp = false;
    if (RiderHasAnimator()) {
      SetSwitch(1);
      BoostFlash();
      ShowBoostParticle(true);
      co_await engine::WaitSeconds{0.2};
      StuntPose(settings.get());
    }
    // Applies even when the rider has no animator, and then without the wait. A volume that also
    // has addForce is scaled again below: a force of 1.5 gives 2.25 in all.
    if (AmbianceGeneralScript* a = settings.get()) ScaleVelocity(a->force);
  }

  // The tag is tested before the flags, so a checkpoint volume takes no other rule of this stage.
  if (tag == "CheckPoint") {
    if (engine::Object* o = volumeObject.get()) {
      if (CourseHost* gm = host()) gm->SetCheckpoint(o);
      // With its collider disabled the volume cannot save the same position a second time.
      if (auto* box = o->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
      if (engine::Object* marker = o->child(0)) marker->SetActive(false);
      if (CourseHost* gm = host()) gm->ShowMessage("Position Saved.");
      if (SoundHandler* sound = SoundHandler::instance.get()) sound->PlayCheckPointSound();
      Note("checkpoint " + o->name);
    }
  } else if (flag(&AmbianceGeneralScript::addForce)) {
    AmbianceGeneralScript* a = settings.get();
    ScaleVelocity(a->force);
    // Returns to the base drag, so that a higher drag left by an earlier volume does not eat up
    // the boost.
    SetDrag(drag);
    // Keeps the boost sound to one per use of the pad. The mark is cleared 5 seconds after entry,
    // once the pad is back.
    if (!a->temp) {
      a->temp = true;
      if (SoundHandler* sound = SoundHandler::instance.get()) sound->BoostSound2();
    }
    BoostFlash();
    ShowBoostParticle(true);
    Note("speed pad");
    co_await engine::WaitSeconds{2};
    ShowBoostParticle(false);
    // The pad stays visible for the 2 seconds of the effect, then is hidden for 3. Stage 3 of the
    // same volume follows only after both waits.
    SetShown(volumeObject, false);
    co_await engine::WaitSeconds{3};
    SetShown(volumeObject, true);
    if (AmbianceGeneralScript* later = settings.get()) later->temp = false;
  } else if (flag(&AmbianceGeneralScript::checkPoint)) {
    if (SoundHandler* sound = SoundHandler::instance.get()) sound->BoostSound();
    ShowBoostParticle(true);
    co_await engine::WaitSeconds{2};
    ShowBoostParticle(false);
  } else if (flag(&AmbianceGeneralScript::handleSteer)) {
    if (BikeControl* control = bikeControl.get()) {
      control->bikeSetting.maxSteerAngle = settings->force;
      control->bikeSetting.maxTurn = settings->dragDuration;
    }
  } else if (flag(&AmbianceGeneralScript::camAngle)) {
    // The ease runs as a routine of its own, so stage 3 does not wait the 3 seconds for it. It
    // starts from the angle the camera has at this moment.
    CourseHost* gm = host();
    engine::Object* camObject = gm ? gm->followCamera() : nullptr;
    if (BikeCamera* cam = camObject ? camObject->GetComponent<BikeCamera>() : nullptr)
      StartRoutine(CamAngle(cam, 3.0f, cam->Angle, settings->angle));
  } else if (flag(&AmbianceGeneralScript::sparkParticles)) {
    SetShown(sparkleParticle, true);
    co_await engine::WaitSeconds{2};
    SetShown(sparkleParticle, false);
  } else if (flag(&AmbianceGeneralScript::handleDrag)) {
    // The easing is handed to the host and not awaited, so stage 3 follows immediately.
    if (CourseHost* gm = host()) gm->EaseDrag(rb, settings->dragDuration, CurrentDrag(), settings->targetDrag);
  } else if (flag(&AmbianceGeneralScript::fixDrag)) {
    SetDrag(settings->targetDrag);
  } else if (flag(&AmbianceGeneralScript::changeShader)) {
    GiveMaterials(settings->objToChangeShader, settings->transparentMat);
  } else if (flag(&AmbianceGeneralScript::dragNnormal)) {
    SetDrag(1.5f);
    co_await engine::WaitSeconds{1};
    // Restores the base drag from creation, not the drag at entry: with a base of 0.1 and 0.5 on
    // entry, the vehicle ends at 0.1.
    SetDrag(drag);
  } else if (flag(&AmbianceGeneralScript::targetDragNnormal)) {
    SetDrag(settings->targetDrag);
    // The duration is read before the routine suspends, and the restore below needs only the
    // vehicle's own base drag, so the volume may vanish meanwhile.
    co_await engine::WaitSeconds{settings->dragDuration};
    SetDrag(drag);
  }

  // Stage 3, after stage 2 and its waits: the first matching rule.
  CourseHost* gm = host();
  // These rules exclude one another, so their order decides. The empty switchCam branch matters:
  // it keeps every rule below it, the "Finish" and "Fall" tags included, from acting on such a
  // volume.
  if (flag(&AmbianceGeneralScript::activateTrack)) {
    settings->startAction.Invoke();
  } else if (flag(&AmbianceGeneralScript::switchCam)) {
  } else if (flag(&AmbianceGeneralScript::normalizeDrag)) {
    SetDrag(drag);
  } else if (flag(&AmbianceGeneralScript::splinePath)) {
    BikeControl* player = gm ? gm->player() : nullptr;
    if (auto* projector = player ? player->object().GetComponentInChildren<engine::SplineProjector>(true) : nullptr) {
      // Without a path object, or one carrying a PathComponent, the projector is given null.
      engine::Object* path = settings->splineComputer.get();
      projector->SetPath(path ? path->GetComponent<engine::PathComponent>() : nullptr);
      engine::RestartTweens(projector->object());
    }
  } else if (flag(&AmbianceGeneralScript::boostNDrag)) {
    // The velocity is scaled first, then the drag eases from its present value towards 0.15.
    ScaleVelocity(settings->force);
    if (gm) gm->EaseDrag(rb, settings->dragDuration, CurrentDrag(), 0.15f);
  } else if (tag == "Finish") {
    // Shares the flag with the booster stage: while it is set, neither another finish nor a
    // booster acts. This branch does not clear it.
    if (!temp) {
      temp = true;
      SetDrag(5.0f);
      if (gm) gm->ReachFinish();
      Note("finish");
    }
  } else if (tag == "Fall") {
    // Has no guard of its own, so every entry into a fall volume is reported to the host.
    if (gm) gm->ReportFall();
    Note("fall");
  }
}

// --- the camera angle ease -------------------------------------------------------------------

engine::Routine PlayerGeneralScript::CamAngle(engine::WeakRef<BikeCamera> camera, float seconds, float startVal,
                                              float endVal) {
  // Time is added before the angle is set, so the first step already moves away from startVal.
  // From 10 to 40 over 3 seconds, the angle is 25 at 1.5 seconds. The camera is fetched anew each
  // frame, and the ease ends quietly if it is gone.
  float t = 0.0f;
  while (t < seconds) {
    BikeCamera* cam = camera.get();
    if (!cam) co_return;
    t += static_cast<float>(world().clock().deltaTime);
    cam->Angle = engine::math::Lerp(startVal, endVal, seconds > 0.0f ? t / seconds : 1.0f);
    co_await engine::NextFrame{};
  }
}

void PlayerGeneralScript::Inspect(nlohmann::json& out) const {
  out["health"] = health;
  out["temp"] = temp;
  // The base drag and the live one are both reported, so a drag effect still in force shows as a
  // difference between them.
  out["drag"] = drag;
  out["currentDrag"] = CurrentDrag();
  out["stuntPoses"] = stuntPoses_;
  out["lastAction"] = lastAction_;
}

// --- on a vehicle template -------------------------------------------------------------------

PlayerGeneralScript& AddPlayerRules(engine::Object& root, int health, bool immortal) {
  auto& rules = root.AddComponent<PlayerGeneralScript>();
  rules.health = health;
  rules.immortal = immortal;
  // The parts are looked up by name at this moment, so they must already be below the root. A name
  // that is not found leaves its reference empty, which the users of these references check for.
  rules.camTarget = root.Find("CameraTarget");
  rules.nitro = root.Find("NitroFlame");
  rules.sparkleParticle = root.Find("Sparkle");
  rules.allAudio = root.Find("AllAudio");
  std::vector<PerformingStunt*> handlers;
  root.GetComponentsInChildren(handlers, true);
  // Gives each stunt handler below the root its way back to these rules, so handlers added after
  // this call are not linked.
  for (PerformingStunt* h : handlers) h->generalScript = &rules;
  return rules;
}

}  // namespace game
