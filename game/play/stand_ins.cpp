/*
 * Supplies simple built-in behaviour for the vehicle's rules, the camera and the finish display.
 * The vehicle's triggers report checkpoints, falls and the finish to the GameManager. The camera
 * component finds the bike through its target, writes touch input into BikeControl and reads the
 * keys for boost and pause. The finish component recolours, shows and spins its objects.
 */
#include "game/play/stand_ins.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "engine/input/key_codes.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/play/game_manager.h"
#include "game/state/sound_handler.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/chase_camera.h"

namespace game {

// --- the vehicle's rules ----------------------------------------------------------------

void BuiltInVehicleRules::SetAudioMuted(bool mute) {
  audioMuted = mute;
  if (auto* control = object().GetComponent<BikeControl>()) control->HandleBikeSounds(mute);
}

void BuiltInVehicleRules::OnTriggerEnter(engine::ColliderComponent& other) {
  GameManager* gm = GameManager::instance.get();
  // Hits on a vehicle other than the manager's current player are ignored, so a second bike can't
  // save a position or end the ride.
  if (!gm || gm->playerObject() != &object()) return;
  if (other.CompareTag("CheckPoint")) {
    // Re-entering the checkpoint already saved gives no second message or sound. Only the latest
    // is remembered, so riding A, B, A saves A again.
    if (gm->lastCheckPoint.get() == &other.object()) return;
    gm->lastCheckPoint = &other.object();
    gm->PopUpMsg("Position Saved.");
    if (SoundHandler* sound = SoundHandler::instance.get()) sound->PlayCheckPointSound();
  } else if (other.CompareTag("Fall")) {
    if (!gm->gameOver) gm->InWaterGameEnd();
  } else if (other.CompareTag("Finish")) {
    if (finished || gm->gameOver) return;
    // Set before the command goes out, so touching the finish again, or a second finish collider,
    // can't send it twice.
    finished = true;
    gm->ButtonActions("Finish");
  }
}

// --- the follow camera ------------------------------------------------------------------

void ChaseCameraLink::SetTargets(engine::Object* target, engine::Object*) {
  target_ = target;
  if (auto* chase = object().GetComponent<ChaseCamera>()) {
    chase->target = target;
    chase->Snap();
  }
}

void ChaseCameraLink::SetScreenFilters(bool on) {
  filtersOn = on;
  if (filterOverlay) filterOverlay->SetActive(on);
}

// Looked up at each call, so a change of target takes effect at once. Null when there is no target
// or it carries no BikeControl.
BikeControl* ChaseCameraLink::Bike() const {
  engine::Object* t = target_.get();
  if (!t)  // a follow camera on this object holds the vehicle
    if (auto* follow = object().GetComponent<BikeCamera>()) t = follow->target.get();
  return t ? t->GetComponent<BikeControl>() : nullptr;
}

void ChaseCameraLink::BikeAccelForward(float amount) {
  if (BikeControl* b = Bike()) {
    // Pedals and steering put the bike in touch mode; OnFrame returns it to simple mode when an
    // axis or Jump is used. The hand brake and shift leave the mode alone.
    b->controlMode = ControlMode::touch;
    b->accelFwd = amount;
  }
}
void ChaseCameraLink::BikeAccelBack(float amount) {
  if (BikeControl* b = Bike()) {
    b->controlMode = ControlMode::touch;
    // Stored negated: an amount of 1 becomes -1, while the forward pedal keeps its sign.
    b->accelBack = -amount;
  }
}
void ChaseCameraLink::BikeSteer(float amount) {
  if (BikeControl* b = Bike()) {
    b->controlMode = ControlMode::touch;
    b->steerAmount = amount;
  }
}
void ChaseCameraLink::BikeHandBrake(bool on) {
  if (BikeControl* b = Bike()) b->brake = on;
}
void ChaseCameraLink::BikeShift(bool on) {
  if (BikeControl* b = Bike()) b->shift = on;
  Nitro(on);
}
void ChaseCameraLink::RestBike() {
  if (GameManager* gm = GameManager::instance.get()) gm->Repos();
}
void ChaseCameraLink::CameraSwitch() {
  if (auto* follow = object().GetComponent<BikeCamera>()) follow->CameraSwitch();
}
void ChaseCameraLink::Pause() {
  if (GameManager* gm = GameManager::instance.get()) gm->ButtonActions("Pause");
}

// The key goes down before "NitroDown" and up before "NitroUp", as the boost expects.
void ChaseCameraLink::Nitro(bool held) {
  // Touch and keys both come through here, and a request for the state already held sends nothing.
  if (held == nitroHeld_) return;
  nitroHeld_ = held;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->useBoost = held;
  gm->ButtonActions(held ? "NitroDown" : "NitroUp");
}

void ChaseCameraLink::OnFrame() {
  auto* input = world().service<engine::InputRig>();
  GameManager* gm = GameManager::instance.get();
  if (!input || !gm) return;
  BikeControl* b = Bike();
  // Runs before the boost release below, which reads controlMode and so has to see this frame's
  // mode.
  if (b && b->controlMode == ControlMode::touch &&
      (input->GetAxisRaw("Horizontal") != 0 || input->GetAxisRaw("Vertical") != 0 || input->GetButton("Jump")))
    b->controlMode = ControlMode::simple;
  bool driving = b && b->object().activeInHierarchy() && !gm->gameOver;
  if (driving && (input->GetKeyDown(engine::keys::X) || input->GetKeyDown(engine::keys::LeftShift))) Nitro(true);
  // Tests that both keys are up, not that one was just released, and doesn't need driving, so the
  // boost also ends after the ride. The last condition spares a touch boost, which has no key down
  // and would otherwise be dropped on the next frame.
  if (nitroHeld_ && !input->GetKey(engine::keys::X) && !input->GetKey(engine::keys::LeftShift) &&
      !(b && b->shift && b->controlMode == ControlMode::touch))
    Nitro(false);
  if (input->GetKeyDown(engine::keys::Escape) && !gm->gameOver) {
    bool paused = gm->ui.pauseScreen && gm->ui.pauseScreen->activeSelf();
    gm->ButtonActions(paused ? "Resume" : "Pause");
  }
}

// The view widens towards the limit while boosting and narrows back after.
void ChaseCameraLink::OnLateFrame() {
  if (object().GetComponent<BikeCamera>()) return;  // a follow camera eases its own view
  auto* camera = object().GetComponent<engine::CameraComponent>();
  if (!camera) return;
  float dt = static_cast<float>(world().clock().realDeltaTime);
  // Exponential easing keeps the speed independent of the frame rate. At 60 frames per second k is
  // about 0.064, and after a quarter of a second about 63 percent of the gap is closed, however
  // many frames that took.
  float k = 1.0f - std::exp(-4.0f * dt);
  camera->fieldOfView += (maxFOV - camera->fieldOfView) * k;
}

// --- the finish -----------------------------------------------------------------------------

void FinishDisplay::ApplyFinishMaterials() {
  // Materials are changed in place through references, and only on a renderer sitting on the
  // container itself, not on its children.
  for (auto& c : containers)
    if (c)
      if (auto* r = c->GetComponent<engine::MeshRenderer>())
        for (auto& m : r->materials) {
          m.baseColor = {1.0f, 0.82f, 0.15f, 1.0f};
          m.emissive = {0.35f, 0.25f, 0.0f};
        }
}

void FinishDisplay::ShowParticle() {
  for (auto& p : particle)
    if (p) p->SetActive(true);
}

void FinishDisplay::ShowCelebration() {
  for (auto& c : celebration)
    if (c) c->SetActive(true);
}

void FinishDisplay::OnFrame() {
  if (!animating) return;
  float dt = static_cast<float>(world().clock().deltaTime);
  // Scaled by the frame time, this is 90 degrees per second, a full turn every four seconds. The
  // particles below turn the other way and faster, and hidden objects keep their angle.
  for (auto& c : celebration)
    if (c && c->activeSelf()) c->node().Rotate({0, 90.0f * dt, 0});
  for (auto& p : particle)
    if (p && p->activeSelf()) p->node().Rotate({0, -140.0f * dt, 0});
}

}  // namespace game
