// The nitro boost and the short screen effects.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui_image.h"
#include "game/play/beat.h"
#include "game/play/game_manager.h"
#include "game/vehicle/play_links.h"

namespace game {

namespace {

// The gauge moves in steps of 0.01; anything closer to a bound than this is on it, so a
// hundred float steps land on 0 and 1 exactly.
constexpr float kGaugeStep = 0.01f;
constexpr float kGaugeEps = 1e-4f;

// Null when the vehicle has no rules link, so the result goes through Show, which ignores a null
// object.
engine::Object* NitroObject(engine::Object* vehicle) {
  auto* rules = FindLink<VehicleRulesLink>(vehicle);
  return rules ? rules->nitro() : nullptr;
}

void Show(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

// Does nothing unless useBoost is already set, because the drain loop started at the end stops as
// soon as it finds the flag clear.
void GameManager::NitroDown() {
  if (!useBoost) return;
  world().SetTimeScale(1.2);
  if (auto* cam = FindLink<FollowCameraLink>(playerBikeData.bikeCamera.get())) cam->SetMaximumFOV(90);
  Show(playerBikeData.boostParticle2.get(), true);
  Show(NitroObject(playerObject()), true);
  StartRoutine(NosPressedDown());
}

// Undoes NitroDown whether or not a boost was running. It leaves useBoost alone, so the caller
// must have cleared the flag first, or the refill started here ends at once.
void GameManager::NitroUp() {
  world().SetTimeScale(1);
  Show(NitroObject(playerObject()), false);
  if (auto* cam = FindLink<FollowCameraLink>(playerBikeData.bikeCamera.get())) cam->SetMaximumFOV(60);
  Show(playerBikeData.boostParticle2.get(), false);
  StartRoutine(NosPressedUp());
}

// Takes 0.01 off the gauge every 0.1 s of game time: a full gauge lasts about 10 s, which is some
// 8.3 s of real time at the 1.2 time scale.
engine::Routine GameManager::NosPressedDown() {
  Beat beat(world().clock().time);
  for (;;) {
    if (!useBoost) co_return;
    if (engine::UiImage* gauge = nosImg.get(); gauge && gauge->fillAmount > 0) {
      gauge->fillAmount -= kGaugeStep;
      if (gauge->fillAmount < kGaugeEps) gauge->fillAmount = 0;
    }
    co_await beat.Next(0.1, world().clock().time);
    // Looked up again because the image may have gone during the wait. A missing gauge counts as
    // an empty one and ends the boost.
    engine::UiImage* gauge = nosImg.get();
    if (!gauge || gauge->fillAmount <= 0) {
      // Must be cleared before NosPressedUp starts, which returns at once while it is set. It also
      // ends this loop on its next pass.
      useBoost = false;
      Show(NitroObject(playerObject()), false);
      if (auto* cam = FindLink<FollowCameraLink>(playerBikeData.bikeCamera.get())) cam->SetMaximumFOV(60);
      Show(playerBikeData.boostParticle2.get(), false);
      StartRoutine(NosPressedUp());
    }
  }
}

// Adds 0.01 every 0.2 s of game time, half the pace of the drain. A full gauge does not end the
// loop; it idles until useBoost is set again.
engine::Routine GameManager::NosPressedUp() {
  Beat beat(world().clock().time);
  for (;;) {
    if (useBoost) co_return;
    if (engine::UiImage* gauge = nosImg.get(); gauge && gauge->fillAmount < 1) {
      gauge->fillAmount += kGaugeStep;
      if (gauge->fillAmount > 1 - kGaugeEps) gauge->fillAmount = 1;
    }
    co_await beat.Next(0.2, world().clock().time);
  }
}

engine::Routine GameManager::ShaderWork() {
  auto* cam = FindLink<FollowCameraLink>(playerBikeData.bikeCamera.get());
  if (!cam) co_return;
  cam->TriggerShader();
  cam->SetScreenFilters(true);
  // A weak reference is kept across the wait and the link is looked up again afterwards, since the
  // camera may be destroyed within that second.
  ObjectRef camObj = playerBikeData.bikeCamera;
  co_await engine::WaitSeconds{1};
  if (auto* again = FindLink<FollowCameraLink>(camObj.get())) again->SetScreenFilters(false);
}

// Each frame blends from the current angle, not from the starting one, so the change runs ahead of
// a straight line. From 60 to 90 in 1 s with frames of 0.25 s: 67.5, 78.75, 87.2, 90. The last
// factor is 1, which lands on the target. With `seconds` at 0 or below nothing changes.
engine::Routine GameManager::CamFieldOfView(float seconds, float value) {
  ObjectRef camObj = playerBikeData.bikeCamera;
  double a = 0;
  while (a < seconds) {
    a += world().clock().deltaTime;
    auto* camera = camObj ? camObj->GetComponentInChildren<engine::CameraComponent>(true) : nullptr;
    if (!camera) co_return;
    float fov = camera->fieldOfView;
    camera->fieldOfView = fov + (value - fov) * static_cast<float>(std::min(a / seconds, 1.0));
    co_await engine::NextFrame{};
  }
}

engine::Routine GameManager::DoFadeIn(float fadeLength) {
  double a = 0;
  while (a < fadeLength) {
    // Fade time starts to add up only 0.8 s after the scene load, so the image keeps its alpha
    // until then. After that a 2 s fade is at alpha 0.5 after 1 s.
    if (world().clock().timeSinceSceneLoad() > 0.8) {
      a += world().clock().deltaTime;
      if (engine::UiImage* fade = ui.cutsceneFade.get())
        fade->color.a = 1.0f - static_cast<float>(std::min(a / fadeLength, 1.0));
    }
    co_await engine::NextFrame{};
  }
}

// Raises the drag by the fraction `sec` of the remaining gap each frame. The gap only
// halves towards the target, so the routine ends once it is within a thousandth of
// `endVal` (setting it exactly) instead of running for ever; a fraction of 0 ends at once.
engine::Routine GameManager::AnimateRigidbodyDrag(engine::WeakRef<engine::Rigidbody> rb, float sec, float endVal) {
  const float k = std::clamp(sec, 0.0f, 1.0f);
  if (k <= 0) co_return;
  for (;;) {
    engine::Rigidbody* body = rb.get();
    if (!body || !body->body()) co_return;
    float drag = body->body()->Drag();
    // Only ever raises the drag, and this is also the exit on the frame after `endVal` was set.
    if (drag >= endVal) co_return;
    // With k 0.5, from 0 to 4: 2, 3, 3.5 and so on. The tenth step leaves a gap of 0.0039, under
    // the 0.004 tolerance, and becomes 4.
    float next = drag + (endVal - drag) * k;
    if (endVal - next <= 1e-3f * std::max(1.0f, std::abs(endVal))) next = endVal;
    body->body()->SetDrag(next);
    co_await engine::NextFrame{};
  }
}

}  // namespace game
