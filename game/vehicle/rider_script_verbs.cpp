#include "game/vehicle/rider_script_verbs.h"

#include <charconv>
#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_camera.h"

namespace game {

namespace {
namespace m = engine::math;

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
    float heading = b->node().eulerAngles().y;
    glm::vec3 pos = target + m::Euler(0, heading + 180.0f - yaw, 0) * glm::vec3(0, 0.6f, distance);
    node().SetPosition(pos);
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
    int pose = a[1][0] - '0';
    engine::Animator* anim = rider->animator.get();
    if (!anim) return "the rider has no animator";
    rider->ikActive = pose == 0;
    anim->SetInteger("Stunt", pose);
    return "";
  }
  BikeCamera* chase = FindInWorld<BikeCamera>(w);
  if (!chase) return "no follow camera in this scene";
  engine::Object& cam = chase->object();
  RiderView* view = cam.GetComponent<RiderView>();
  if (a[1] == "chase") {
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
}  // namespace

void AppendRiderScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  verbs.push_back({"rider", "rider stunt N | rider view YAW DIST | rider view chase", CheckRider, RunRider});
}

}  // namespace game
