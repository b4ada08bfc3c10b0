/*
 * Passes a gameplay controller's calls on to the BikeCamera on the same object, looked up anew on
 * each call, so a call made without one changes nothing. Targets and the stunt view are plain
 * writes that the camera picks up in its next late frame. The blur flash bypasses the camera: it
 * goes to the object's animator and to the world's screen effects.
 */
#include "game/vehicle/bike_camera_link.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/screen_effects.h"
#include "game/vehicle/bike_camera.h"

namespace game {

BikeCamera* BikeCameraLink::camera() const { return object().GetComponent<BikeCamera>(); }

void BikeCameraLink::SetTargets(engine::Object* target, engine::Object* target2) {
  if (BikeCamera* c = camera()) {
    c->target = target;
    c->target2 = target2;
  }
}

float BikeCameraLink::maximumFOV() const {
  BikeCamera* c = camera();
  // Matches BikeCamera's own default, so a caller gets a usable angle without a camera.
  return c ? c->maximumFOV : 60.0f;
}

void BikeCameraLink::SetMaximumFOV(float degrees) {
  if (BikeCamera* c = camera()) c->maximumFOV = degrees;
}

void BikeCameraLink::SetSwitch(int view) {
  if (BikeCamera* c = camera()) c->Switch = view;
}

void BikeCameraLink::TriggerShader() {
  if (auto* animator = object().GetComponent<engine::Animator>(); animator && animator->HasParameter("Shader"))
    animator->SetTrigger("Shader");
}

void BikeCameraLink::SetScreenFilters(bool on) {
  engine::ScreenEffects* fx = engine::ScreenEffects::Of(world());
  if (!fx) return;
  fx->radialBlur.enabled = on;
  fx->radialBlur.strength = on ? blurStrength : 0.0f;
  fx->linearLight.enabled = on;
  fx->linearLight.color = linearLightColor;
  fx->linearLight.amount = on ? linearLightAmount : 0.0f;
}

}  // namespace game
