/*
 * Adds the "rider" and "fx" commands to the scenario-script verbs. Each verb pairs a check, which
 * judges the words alone and returns an error text or an empty string, with a run function that
 * acts on the world. The run functions index and parse their words without testing them again, so
 * the matching check must have passed first. They look up their targets afresh on each call and
 * report a missing one as text.
 */
#include "game/vehicle/rider_script_verbs.h"

#include <charconv>
#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/screen_effects.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_camera.h"

namespace game {

namespace {
namespace m = engine::math;

// Accepts a finite number only when it fills the whole string: "4" passes, "4m" and "nan" don't.
// `out` may already have been changed when this returns false.
bool ParseFloat(const std::string& s, float& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

template <class T>
T* FindInWorld(engine::World& w) {
  for (engine::Object* r : w.roots())
    if (T* t = r->GetComponentInChildren<T>()) return t;
  return nullptr;
}

// Holds the camera at a fixed angle around the rider's bike.
class RiderView : public engine::Component {
public:
  engine::WeakRef<engine::Object> bike;
  float yaw = 90.0f, distance = 4.0f;
  void OnLateFrame() override {
    engine::Object* b = bike.get();
    if (!b) return;
    glm::vec3 target = b->node().position() + glm::vec3(0, 0.5f, 0);
    // Only the heading is taken, so the view doesn't tip when the bike pitches or rolls.
    float heading = b->node().eulerAngles().y;
    // With heading 0, yaw 0 turns the offset by 180 degrees and puts the camera behind, at -z; yaw
    // 90 leaves a 90 degree turn and puts it on the right, at +x.
    glm::vec3 pos = target + m::Euler(0, heading + 180.0f - yaw, 0) * glm::vec3(0, 0.6f, distance);
    node().SetPosition(pos);
    // The 0.6 m of height keeps the two points apart, so the length is never zero; at 4 m the
    // camera looks about 8.5 degrees down.
    glm::vec3 d = glm::normalize(target - pos);
    node().SetRotation(m::Euler(-glm::degrees(std::asin(d.y)), glm::degrees(std::atan2(d.x, d.z)), 0));
  }
};

std::string CheckRider(const std::vector<std::string>& a) {
  float v = 0;
  if (a.size() == 2 && a[0] == "stunt") {
    if (a[1] == "0" || a[1] == "1" || a[1] == "2" || a[1] == "3") return "";
    return "rider stunt wants a pose from 0 to 3, got '" + a[1] + "'";
  }
  if (a.size() == 2 && a[0] == "view" && a[1] == "chase") return "";
  if (a.size() == 3 && a[0] == "view") {
    float d = 0;
    if (!ParseFloat(a[1], v) || !ParseFloat(a[2], d)) return "rider view wants two numbers: YAW DIST";
    if (d <= 0.5f || d > 100.0f) return "rider view distance must be above 0.5 and at most 100 metres";
    return "";
  }
  return "expected: rider stunt N | rider view YAW DIST | rider view chase";
}

std::string RunRider(engine::World& w, const std::vector<std::string>& a, std::ostream&) {
  BikeAnimation* rider = FindInWorld<BikeAnimation>(w);
  if (!rider) return "no rider in this scene";
  if (a[0] == "stunt") {
    // CheckRider lets through only a single digit from 0 to 3.
    int pose = a[1][0] - '0';
    engine::Animator* anim = rider->animator.get();
    if (!anim) return "the rider has no animator";
    // IK is on only for pose 0, so during a stunt the hands and feet follow the clip instead of
    // the grips.
    rider->ikActive = pose == 0;
    anim->SetInteger("Stunt", pose);
    return "";
  }
  BikeCamera* chase = FindInWorld<BikeCamera>(w);
  if (!chase) return "no follow camera in this scene";
  engine::Object& cam = chase->object();
  RiderView* view = cam.GetComponent<RiderView>();
  if (a[1] == "chase") {
    // Both components sit on the camera object, so one is switched off as the other goes on. The
    // view is kept for the next "rider view".
    if (view) view->SetEnabled(false);
    chase->SetEnabled(true);
    return "";
  }
  if (!view) view = &cam.AddComponent<RiderView>();
  view->SetEnabled(true);
  view->bike = rider->myBike;
  ParseFloat(a[1], view->yaw);
  ParseFloat(a[2], view->distance);
  chase->SetEnabled(false);
  return "";
}
std::string CheckFx(const std::vector<std::string>& a) {
  float v = 0;
  // Tests the words from `from` up to but not including `to`: unit(1, 5) covers the four after
  // "light".
  auto unit = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (!ParseFloat(a[i], v) || v < 0.0f || v > 1.0f) return false;
    return true;
  };
  if (a.size() == 2 && a[0] == "blur") return unit(1, 2) ? "" : "fx blur wants a strength from 0 to 1";
  if (a.size() == 5 && a[0] == "light") return unit(1, 5) ? "" : "fx light wants R G B AMOUNT, each from 0 to 1";
  if (a.size() == 2 && a[0] == "sparks")
    return ParseFloat(a[1], v) && v >= 0.0f && v <= 1000.0f ? "" : "fx sparks wants a rate from 0 to 1000";
  return "expected: fx blur S | fx light R G B A | fx sparks N";
}

std::string RunFx(engine::World& w, const std::vector<std::string>& a, std::ostream&) {
  float f[4] = {0, 0, 0, 0};
  // Word i lands in f[i - 1], so "light 1 0.5 0 0.8" gives the colour 1, 0.5, 0 and the amount
  // f[3] = 0.8.
  for (std::size_t i = 1; i < a.size() && i <= 4; ++i) ParseFloat(a[i], f[i - 1]);
  if (a[0] == "sparks") {
    BikeAnimation* rider = FindInWorld<BikeAnimation>(w);
    engine::Object* bike = rider ? rider->myBike.get() : nullptr;
    if (!bike) return "no rider's bike in this scene";
    // Found by name on later calls, so repeating the command changes the rate of one emitter
    // instead of adding more.
    engine::Object* at = bike->Find("Sparks");
    if (!at) {
      at = &w.CreateObject("Sparks", bike);
      at->node().SetLocalPosition({0, -0.5f, -0.9f});
      at->node().SetLocalRotation(m::Euler(-60, 0, 0));  // up and back, behind the rear wheel
      auto& e = at->AddComponent<engine::ParticleEmitter>();
      e.startColor = {1.0f, 0.75f, 0.2f, 1.0f};
      e.startSize = 0.06f;
      e.startSpeed = 3.0f;
      e.startLifetime = 0.6f;
      e.gravity = 6.0f;
    }
    auto* e = at->GetComponent<engine::ParticleEmitter>();
    e->emissionRate = f[0];
    if (f[0] > 0.0f) e->Play();
    else e->Stop();
    return "";
  }
  engine::ScreenEffects* fx = engine::ScreenEffects::Of(w);
  if (!fx) return "no screen effects in this runtime";
  if (a[0] == "blur") {
    fx->radialBlur.enabled = f[0] > 0.0f;
    fx->radialBlur.strength = f[0];
  } else {
    fx->linearLight.enabled = f[3] > 0.0f;
    fx->linearLight.color = {f[0], f[1], f[2], 1.0f};
    fx->linearLight.amount = f[3];
  }
  return "";
}
}  // namespace

void AppendRiderScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  verbs.push_back({"rider", "rider stunt N | rider view YAW DIST | rider view chase", CheckRider, RunRider});
  verbs.push_back({"fx", "fx blur S | fx light R G B A | fx sparks N", CheckFx, RunFx});
}

}  // namespace game
