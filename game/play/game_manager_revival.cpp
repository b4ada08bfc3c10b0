// Falls, putting the vehicle back at the last checkpoint, the revive offer and the
// revival.
#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/play/game_manager.h"
#include "game/ads/analytics_events.h"
#include "game/play/play_labels.h"
#include "game/vehicle/play_links.h"
#include "game/state/game_stat.h"
#include "game/state/sound_handler.h"
#include "game/vehicle/bike_control.h"

namespace game {

namespace {

void Show(const ObjectRef& o, bool on = true) {
  if (o) o->SetActive(on);
}

// Does nothing when there is no sound handler or it has no background source.
void MusicMuted(bool mute) {
  if (SoundHandler* s = SoundHandler::instance.get())
    if (s->bgSource) s->bgSource->SetMute(mute);
}

// Returns the rigidbody only once its physics body exists, so callers can use body() without a
// check of their own; a null object also gives null.
engine::Rigidbody* BodyOf(engine::Object* o) {
  auto* rb = o ? o->GetComponent<engine::Rigidbody>() : nullptr;
  return rb && rb->body() ? rb : nullptr;
}

void SetKinematic(engine::Object* vehicle, bool kinematic) {
  if (engine::Rigidbody* rb = BodyOf(vehicle)) rb->body()->SetKinematic(kinematic);
}

// Takes both position and rotation from the place. The pose goes through the rigidbody when it has
// a body, and straight to the node otherwise; a missing vehicle or place leaves everything where
// it is.
void MoveTo(engine::Object* vehicle, const ObjectRef& place) {
  if (!vehicle || !place) return;
  glm::vec3 p = place->node().position();
  glm::quat r = place->node().rotation();
  if (engine::Rigidbody* rb = BodyOf(vehicle)) rb->Teleport(p, r);
  else {
    vehicle->node().SetPosition(p);
    vehicle->node().SetRotation(r);
  }
}

}  // namespace

// The put-back clears inWater at once (its first step runs inside this call), so a
// second report in the same physics step (water and a fall volume together) is
// recognised by its frame and ignored as well.
void GameManager::InWaterGameEnd() {
  if (inWater || fallFrame_ == world().clock().frame) return;
  fallFrame_ = world().clock().frame;
  inWater = true;
  Show(ui.rePos, false);
  Show(playerBikeData.boostParticle1, false);
  auto* rules = FindLink<VehicleRulesLink>(playerObject());
  if (!rules) return;
  rules->SetHealth(rules->health() - 1);
  // The health is already reduced here: 2 becomes 1 and the vehicle is put back, 1 becomes 0 and
  // the offer starts. The routine is tagged with reviveStarter() so that ReviveVideoCompleted can
  // stop it.
  if (rules->health() <= 0) world().routines().Start(Revive(), object(), reviveStarter());
  else ButtonActions("RepostionFromWater");
}

void GameManager::Repos() {
  Show(playerBikeData.boostParticle1, false);
  ButtonActions("Repostion");
}

// Takes one health itself, unlike RepostionFromWater, whose health was already taken by
// InWaterGameEnd.
engine::Routine GameManager::Repostion() {
  inWater = false;
  Show(playerBikeData.boostParticle1, false);
  if (activeLevel) Show(activeLevel->stunts);
  ActiveBikeControls(true);
  engine::Object* vehicle = playerObject();
  // Kinematic before the move, so physics does not drive the vehicle until it is released after
  // the wait below.
  SetKinematic(vehicle, true);
  auto* rules = FindLink<VehicleRulesLink>(vehicle);
  if (rules) rules->SetHealth(rules->health() - 1);
  WriteHealth();
  MoveTo(vehicle, lastCheckPoint);
  if (BikeControl* control = activePlayer.get()) {
    control->bikeSetting.maxSteerAngle = 15;
    control->bikeSetting.maxTurn = 1.5f;
  }
  if (playerHealth() <= 1) Show(ui.rePos, false);
  ButtonActions("CheckIfDead");
  // The vehicle may be destroyed during the wait; the weak reference then gives null and BodyOf
  // skips the release.
  engine::WeakRef<engine::Object> held(vehicle);
  co_await engine::WaitSeconds{0.2};
  if (engine::Rigidbody* rb = BodyOf(held.get())) {
    rb->body()->SetKinematic(false);
    rb->body()->SetDrag(0.01f);
  }
}

engine::Routine GameManager::RepostionFromWater() {
  inWater = false;
  WriteHealth();
  Show(playerBikeData.boostParticle1, false);
  if (activeLevel) Show(activeLevel->stunts);
  engine::Object* vehicle = playerObject();
  SetKinematic(vehicle, true);
  MoveTo(vehicle, lastCheckPoint);
  engine::WeakRef<engine::Object> held(vehicle);
  co_await engine::WaitSeconds{0.2};
  engine::Rigidbody* rb = BodyOf(held.get());
  if (rb) rb->body()->SetKinematic(false);
  // Read after the wait, so a change of health during the hold counts.
  int health = playerHealth();
  // Shown first, then taken away by the two checks below: health 2 keeps it, 1 or 0 does not.
  Show(ui.rePos);
  if (health < 1) Show(ui.rePos, false);
  ActiveBikeControls(true);
  if (health == 1) Show(ui.rePos, false);
  if (rb) StartRoutine(AnimateRigidbody(rb, 0.5f, 5.0f, 0.01f));
}

// Runs the five-second offer and ends in GameOver unless ReviveVideoCompleted sets reviveBool or
// stops the routine first.
engine::Routine GameManager::Revive() {
  reviveBool = false;
  if (ui.reviveFiller) ui.reviveFiller->fillAmount = 1;
  SetLabel(ui.reviveText, "5");
  Show(ui.revivePanel);
  SetVehicleSoundsMuted(true);
  MusicMuted(true);
  co_await engine::WaitSeconds{0.5};
  double a = 0;
  while (a < 5) {
    a += world().clock().deltaTime;
    // Clamped because the last frame can overshoot five seconds. At a = 2 the fill is 0.6 and the
    // label 3; rounding to nearest makes the label reach 0 during the last half second.
    float fill = 1.0f - static_cast<float>(std::min(a / 5.0, 1.0));
    if (ui.reviveFiller) ui.reviveFiller->fillAmount = fill;
    SetLabel(ui.reviveText, std::to_string(static_cast<int>(std::lround(fill * 5))));
    co_await engine::NextFrame{};
  }
  co_await engine::WaitSeconds{0.035};
  if (!reviveBool) {
    MusicMuted(false);
    Show(ui.revivePanel, false);
    StartRoutine(GameOver(false, 0));
  }
}

void GameManager::ReviveVideoCompleted() {
  reviveBool = true;
  MusicMuted(false);
  SetVehicleSoundsMuted(false);
  Show(ui.revivePanel, false);
  if (auto* rules = FindLink<VehicleRulesLink>(playerObject())) rules->SetHealth(rules->health() + 1);
  WriteHealth();
  // Ends the countdown still running under this tag, so it cannot go on to GameOver after the
  // revival.
  world().routines().StopStartedBy(reviveStarter());
  ButtonActions("Repostion");
  if (GameStat::instance) GameStat::instance->CustomEvent(events::Revivewatchvideo);
}

}  // namespace game
