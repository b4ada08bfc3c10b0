#include "game/vehicle/performing_stunt.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/course_host.h"
#include "game/vehicle/stunt_links.h"

namespace game {

void PerformingStunt::StuntDoneNow() { Done(kSingleStunt); }

void PerformingStunt::StuntDoneNowDouble() { Done(kDoubleStunt); }

StuntEndListener* PerformingStunt::Rules() {
  if (!generalScript) {
    // Not set: the vehicle's rules component, on this object or one above it.
    for (engine::Object* o = &object(); o && !generalScript; o = o->parent())
      for (auto& c : o->components())
        if (c->alive() && dynamic_cast<StuntEndListener*>(c.get())) {
          generalScript = c.get();
          break;
        }
  }
  return generalScript ? dynamic_cast<StuntEndListener*>(generalScript.get()) : nullptr;
}

void PerformingStunt::Done(int coins) {
  if (StuntEndListener* rules = Rules()) rules->StuntDoneNow();
  if (auto* anim = object().GetComponent<engine::Animator>()) anim->SetInteger("Stunt", 0);
  if (CourseHost* host = FindCourseHost(world())) {
    host->PayStunt(coins);
    // The booster's glow ends with the stunt, whichever handler the clip calls.
    host->ShowBoostParticle(false);
  }
  paid_ += coins;
  ++count_;
  world().SetTimeScale(1.0);
}

bool PerformingStunt::OnAnimationEvent(std::string_view function) {
  if (function == "StuntDoneNow") {
    StuntDoneNow();
    return true;
  }
  if (function == "StuntDoneNowDouble") {
    StuntDoneNowDouble();
    return true;
  }
  return false;
}

void PerformingStunt::Inspect(nlohmann::json& out) const {
  out["paid"] = paid_;
  out["stunts"] = count_;
}

void animation_event::OnStateExit(engine::Animator& animator, const std::string&) {
  engine::log::Info("Ended");
  animator.SetInteger("Stunt", 0);
  // The rider of the run; without a gameplay controller, the rider this animator drives.
  BikeAnimation* rider = nullptr;
  if (CourseHost* host = FindCourseHost(animator.world()))
    if (engine::Object* c = host->rider()) rider = c->GetComponentInChildren<BikeAnimation>(true);
  if (!rider) rider = animator.object().GetComponent<BikeAnimation>();
  if (rider) rider->ikActive = true;
}

namespace {
glm::vec3 Flat(const glm::vec3& f) { return {f.x, 0.0f, f.z}; }
}  // namespace

void CountRotation::Inspect(nlohmann::json& out) const {
  out["totalRotation"] = totalRotation;
  out["nrOfRotations"] = nrOfRotations();
}

void CountRotation::OnCreate() { lastPoint = Flat(node().forward()); }

void CountRotation::OnFrame() { Step(node().forward()); }

void CountRotation::Step(const glm::vec3& forward) {
  glm::vec3 h = Flat(forward);
  // The angle from atan2 of the cross and dot products, in double: acos of a float dot
  // loses about 0.1 degree per turn over small steps.
  double a = 0.0;
  double ax = lastPoint.x, az = lastPoint.z, bx = h.x, bz = h.z;
  if (std::hypot(ax, az) > 1e-9 && std::hypot(bx, bz) > 1e-9)
    a = std::atan2(std::abs(az * bx - ax * bz), ax * bx + az * bz) * 180.0 / 3.14159265358979323846;
  // Vertical part of lastPoint x h; with x right, y up and z forward read left-handed,
  // a turn from +z toward +x gives c > 0.
  float c = lastPoint.z * h.x - lastPoint.x * h.z;
  totalRotation += static_cast<float>(c < 0.0f ? -a : a);
  lastPoint = h;
  if (totalRotation != lastTotalRotations) {
    lastTotalRotations = totalRotation;
    // Every frame the vehicle turns: into the log file only (under its cap).
    engine::log::ToFile("No of rotations : " + std::to_string(nrOfRotations()));
  }
}

}  // namespace game
