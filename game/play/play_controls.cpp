/*
 * Carries driving input from on-screen controls and the keyboard to the bike camera and the game
 * manager. Steering, throttle and brake calls first put the bike in touch mode, then go on to the
 * camera; OnLateFrame hands the bike back when an axis or Jump is used. Boost from either source
 * goes through Nitro, which shares one held flag, while pausing goes out as a game manager
 * command.
 */
#include "game/play/play_controls.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "engine/input/key_codes.h"
#include "engine/platform/app_lifecycle.h"
#include "game/play/game_manager.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_camera.h"

namespace game {

// A thumb on a driving control hands the bike to the on-screen controls; the arrow
// keys or space take it back (OnLateFrame).
void PlayControls::UseTouch() {
  if (BikeCamera* c = camera.get())
    if (BikeControl* b = c->bikeScript.get()) b->controlMode = ControlMode::touch;
}

void PlayControls::BikeAccelForward(float amount) {
  UseTouch();
  if (BikeCamera* c = camera.get()) c->BikeAccelForward(amount);
}
void PlayControls::BikeAccelBack(float amount) {
  UseTouch();
  if (BikeCamera* c = camera.get()) c->BikeAccelBack(amount);
}
void PlayControls::BikeSteer(float amount) {
  UseTouch();
  if (BikeCamera* c = camera.get()) c->BikeSteer(amount);
}
void PlayControls::BikeHandBrake(bool on) {
  UseTouch();
  if (BikeCamera* c = camera.get()) c->BikeHandBrake(on);
}
void PlayControls::BikeShift(bool on) {
  UseTouch();
  if (BikeCamera* c = camera.get()) c->BikeShift(on);
  // Goes through the same held flag as the keys, so a button press during a key hold sends no
  // second "NitroDown".
  Nitro(on);
}
void PlayControls::RestBike() {
  if (GameManager* gm = GameManager::instance.get()) gm->Repos();
}
void PlayControls::CameraSwitch() {
  if (BikeCamera* c = camera.get()) c->CameraSwitch();
}
void PlayControls::Pause() {
  if (GameManager* gm = GameManager::instance.get()) gm->ButtonActions("Pause");
}

// The key state first, then the command, as the boost expects.
void PlayControls::Nitro(bool held) {
  // Repeats stop here: pressing X, then LeftShift, sends one "NitroDown".
  if (held == held_) return;
  held_ = held;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->useBoost = held;
  gm->ButtonActions(held ? "NitroDown" : "NitroUp");
}

void PlayControls::OnEnable() {
  if (auto* life = world().service<engine::AppLifecycle>())
    lifecycleListener_ = life->AddListener([this](bool focused) {
      // Regaining focus does nothing, so a paused ride stays paused until the player resumes it.
      if (!focused) PlayerLeft();
    });
}

void PlayControls::OnDisable() {
  if (auto* life = world().service<engine::AppLifecycle>()) life->RemoveListener(lifecycleListener_);
  lifecycleListener_ = 0;
}

// The "Pause" command, with its event, unless the ride is over or already paused.
void PlayControls::PlayerLeft() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->gameOver) return;
  bool paused = gm->ui.pauseScreen && gm->ui.pauseScreen->activeSelf();
  if (!paused) gm->ButtonActions("Pause");
}

void PlayControls::OnLateFrame() {
  auto* input = world().service<engine::InputRig>();
  GameManager* gm = GameManager::instance.get();
  if (!input || !gm) return;
  using namespace engine::keys;
  // Gates only the start of a boost; the release below skips this test, so a boost held as the
  // ride ends can still be let go.
  bool driving = gm->activePlayer && gm->activePlayer->object().activeInHierarchy() && !gm->gameOver;
  if (BikeControl* b = gm->activePlayer.get(); b && b->controlMode == ControlMode::touch &&
      (input->GetAxisRaw("Horizontal") != 0 || input->GetAxisRaw("Vertical") != 0 || input->GetButton("Jump")))
    b->controlMode = ControlMode::simple;
  if (driving && (input->GetKeyDown(X) || input->GetKeyDown(LeftShift))) Nitro(true);
  // Needs a key-up this frame, so idle keys don't cut off a boost held by touch. With X and
  // LeftShift both down, releasing X alone keeps it going.
  if (held_ && (input->GetKeyUp(X) || input->GetKeyUp(LeftShift)) && !input->GetKey(X) && !input->GetKey(LeftShift))
    Nitro(false);
  if (input->GetKeyDown(Escape) && !gm->gameOver) {
    bool paused = gm->ui.pauseScreen && gm->ui.pauseScreen->activeSelf();
    gm->ButtonActions(paused ? "Resume" : "Pause");
  }
}

}  // namespace game
