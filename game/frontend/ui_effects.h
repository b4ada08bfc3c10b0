#pragma once
// Small looks of the front end, each a component a screen switches on and off: the
// current level's pulse and shine, the pop of a celebration, the showroom turntable,
// the camera glide into the garage and the loading bar's fill.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Object;
class Slider;
class UiImage;
}  // namespace engine

namespace game {

// Scales its object gently up and down while enabled (real time).
class PulseAnimation : public engine::Component {
public:
  float amount = 0.06f;  // extra scale at the peak
  float period = 1.1f;   // seconds
  void OnFrame() override;
  void OnDisable() override;

private:
  double t_ = 0;
};

// Sweeps a light band across `band` while enabled; hides it while disabled.
class ShineEffect : public engine::Component {
public:
  engine::WeakRef<engine::UiImage> band;
  float period = 1.8f;  // seconds per sweep
  void OnEnable() override;
  void OnFrame() override;
  void OnDisable() override;

private:
  double t_ = 0;
};

// Each time its object is shown: grows from `startScale` and fades in, over `seconds`.
class PopEffect : public engine::Component {
public:
  float startScale = 0.4f;
  float seconds = 0.45f;
  float fadeOutAfter = -1;  // seconds after the pop to fade away again; negative: stays
  void OnEnable() override;
  void OnFrame() override;

private:
  double t_ = 0;
};

// Turns its object about the vertical axis.
class Turntable : public engine::Component {
public:
  float degreesPerSecond = 18.0f;
  void OnFrame() override;
};

// While shown: moves `target` (a camera) from where it is to `to` over `seconds`, eased.
class CameraGlide : public engine::Component {
public:
  engine::WeakRef<engine::Object> target;
  glm::vec3 toPosition{0, 0, 0};
  glm::quat toRotation{1, 0, 0, 0};
  float seconds = 1.0f;
  void OnEnable() override;
  void OnFrame() override;

private:
  glm::vec3 fromPosition_{0, 0, 0};
  glm::quat fromRotation_{1, 0, 0, 0};
  double t_ = 0;
};

// Fills a slider from 0 to 1 over `seconds` of game time once shown (a loading bar).
class LoadingProgress : public engine::Component {
public:
  engine::WeakRef<engine::Slider> slider;
  float seconds = 8.0f;
  void OnEnable() override;
  void OnFrame() override;

private:
  double t_ = 0;
};

}  // namespace game
