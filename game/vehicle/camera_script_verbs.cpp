/*
 * Registers the "camera" script verb, which drives the follow camera from a scenario. Check judges
 * the arguments without a world, and Run then finds the camera and acts on it. Both return an
 * empty string for success and a message otherwise. Run reads a[0] unguarded and skips a number
 * that won't parse, so it needs arguments that Check has accepted.
 */
#include "game/vehicle/camera_script_verbs.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/vehicle/bike_camera.h"

namespace game {

namespace {

// The whole string must be a finite number: "3x" stops short of the end, and "inf" parses but is
// refused.
bool ParseNumber(const std::string& s, float& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// With several cameras, the first root in world order that holds one wins.
BikeCamera* FindCamera(engine::World& w) {
  for (engine::Object* r : w.roots())
    if (BikeCamera* c = r->GetComponentInChildren<BikeCamera>()) return c;
  return nullptr;
}

const char* kUsage = "camera switch | camera view N | camera rest | camera lights | camera rot | camera angle DEG";

std::string Check(const std::vector<std::string>& a) {
  if (a.size() == 1 && (a[0] == "switch" || a[0] == "rest" || a[0] == "lights" || a[0] == "rot")) return "";
  float v = 0;
  if (a.size() == 2 && a[0] == "view") {
    // Refusing fractions such as 2.5 keeps the cast to int in Run exact.
    if (!ParseNumber(a[1], v) || v < 0 || v > 9 || v != std::floor(v)) return "camera view wants a view from 0 to 9";
    return "";
  }
  if (a.size() == 2 && a[0] == "angle") {
    if (!ParseNumber(a[1], v) || v < -89 || v > 89) return "camera angle wants degrees from -89 to 89";
    return "";
  }
  return std::string("expected: ") + kUsage;
}

std::string Run(engine::World& w, const std::vector<std::string>& a, std::ostream&) {
  BikeCamera* c = FindCamera(w);
  if (!c) return "no follow camera in this scene";
  float v = 0;
  if (a[0] == "switch") c->CameraSwitch();
  else if (a[0] == "rest") c->RestBike();
  else if (a[0] == "lights") c->PoliceLightSwitch();
  else if (a[0] == "rot") c->Rot();
  else if (a[0] == "view" && ParseNumber(a[1], v)) c->Switch = static_cast<int>(v);
  else if (a[0] == "angle" && ParseNumber(a[1], v)) c->Angle = v;
  return "";
}

}  // namespace

void AppendCameraScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  verbs.push_back({"camera", kUsage, Check, Run});
}

}  // namespace game
