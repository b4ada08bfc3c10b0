/*
 * Drives small visual effects frame by frame, mostly from a timer that restarts when the component
 * is enabled or disabled. Pulse, shine, pop and turntable run on real time, while the camera glide
 * and the loading bar follow the game clock. Targets held by weak reference are fetched again on
 * each use, and a missing one skips the work.
 */
#include "game/frontend/ui_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"

namespace game {

namespace {
constexpr double kTau = 6.283185307179586;
double RealDt(const engine::Component& c) { return c.world().clock().realDeltaTime; }
}  // namespace

void PulseAnimation::OnFrame() {
  t_ += RealDt(*this);
  // The cosine starts at 1, so the scale leaves 1 smoothly and peaks at 1 + amount: by default
  // 1.06 after 0.55 s.
  float k = 1.0f + amount * 0.5f * (1.0f - static_cast<float>(std::cos(t_ / period * kTau)));
  node().SetLocalScale({k, k, 1});
}

void PulseAnimation::OnDisable() {
  t_ = 0;
  node().SetLocalScale({1, 1, 1});
}

void ShineEffect::OnEnable() {
  t_ = 0;
  if (engine::UiImage* b = band.get()) b->object().SetActive(true);
}

void ShineEffect::OnFrame() {
  t_ += RealDt(*this);
  engine::UiImage* b = band.get();
  if (!b) return;
  auto* rt = b->object().GetComponent<engine::RectTransform>();
  if (!rt) return;
  // The band crosses from left to right, then rests for a third of the period.
  double phase = std::fmod(t_, period) / period;
  float x = static_cast<float>(std::min(phase / 0.66, 1.0));
  rt->anchorMin.x = rt->anchorMax.x = 0.1f + 0.8f * x;
  // The sine is about 0 at both ends of the sweep, so the band is invisible while it rests at x =
  // 1.
  b->color.a = 0.5f * std::sin(x * 3.14159265f);
}

void ShineEffect::OnDisable() {
  if (object().destroying()) return;  // the band goes with it
  if (engine::UiImage* b = band.get()) b->object().SetActive(false);
}

void PopEffect::OnEnable() {
  t_ = 0;
  node().SetLocalScale({startScale, startScale, 1});
  if (auto* g = object().GetComponent<engine::FadeGroup>()) g->alpha = 0;
}

void PopEffect::OnFrame() {
  t_ += RealDt(*this);
  float k = seconds > 0 ? static_cast<float>(std::min(t_ / seconds, 1.0)) : 1.0f;
  float u = k - 1;
  // Gives 0 at u = -1 and 1 at u = 0, passing about 1.1 on the way.
  float ease = 1 + u * u * (2.7f * u + 1.7f);  // a slight overshoot
  float s = startScale + (1 - startScale) * ease;
  node().SetLocalScale({s, s, 1});
  float alpha = std::min(k * 2, 1.0f);
  if (fadeOutAfter >= 0) {
    // Counted from the end of the pop: with 0.45 s and fadeOutAfter 1, fading runs from 1.45 s to
    // 1.75 s.
    double out = t_ - seconds - fadeOutAfter;
    if (out > 0) alpha = std::max(0.0f, 1.0f - static_cast<float>(out / 0.3));
  }
  if (auto* g = object().GetComponent<engine::FadeGroup>()) g->alpha = alpha;
}

void Turntable::OnFrame() {
  node().Rotate({0, degreesPerSecond * static_cast<float>(RealDt(*this)), 0});
}

void CameraGlide::OnEnable() {
  t_ = 0;
  if (engine::Object* cam = target.get()) {
    fromPosition_ = cam->node().position();
    fromRotation_ = cam->node().rotation();
  }
}

void CameraGlide::OnFrame() {
  engine::Object* cam = target.get();
  // Once the time is up the camera is no longer written, so other code can move it.
  if (!cam || t_ >= seconds) return;
  t_ += world().clock().deltaTime;
  float k = seconds > 0 ? static_cast<float>(std::min(t_ / seconds, 1.0)) : 1.0f;
  float ease = k * k * (3 - 2 * k);
  cam->node().SetPosition(fromPosition_ + (toPosition - fromPosition_) * ease);
  cam->node().SetRotation(glm::slerp(fromRotation_, toRotation, ease));
}

void LoadingProgress::OnEnable() {
  t_ = 0;
  if (engine::Slider* s = slider.get()) s->SetValue(0);
}

void LoadingProgress::OnFrame() {
  engine::Slider* s = slider.get();
  if (!s || seconds <= 0) return;
  t_ += world().clock().deltaTime;
  s->SetValue(static_cast<float>(std::min(t_ / seconds, 1.0)));
}

}  // namespace game
