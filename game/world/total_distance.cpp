/*
 * Feeds the progress slider and keeps an odometer. The slider's handler first measures the start
 * distance, trying each frame until a vehicle exists, and then sets the slider from either the
 * straight line or the projector's result. The odometer is separate and adds up its own object's
 * movement until it is destroyed.
 */
#include "game/world/total_distance.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/path/path_components.h"
#include "engine/ui/slider.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/course_host.h"

namespace game {

engine::Object* TotalDistanceHandler::Vehicle() const {
  if (vehicle) return vehicle.get();
  if (CourseHost* host = FindCourseHost(world()))
    if (BikeControl* b = host->player()) return &b->object();
  return nullptr;
}

void TotalDistanceHandler::OnStart() { Begin(); }

bool TotalDistanceHandler::Begin() {
  engine::Object* v = Vehicle();
  if (!v) return false;  // tried again each frame until the vehicle is there
  if (!splineProjector) splineProjector = v->GetComponentInChildren<engine::SplineProjector>(true);
  // Without a finish point the total is 0, and the straight-line branch of OnFrame leaves the
  // slider alone.
  totalDistance = finishPoint ? glm::length(v->node().position() - finishPoint->node().position()) : 0.0f;
  if (auto* s = distanceSlider.get()) s->maxValue = totalDistance;
  begun_ = true;
  return true;
}

void TotalDistanceHandler::OnFrame() {
  if (!begun_ && !Begin()) return;
  engine::Object* v = Vehicle();
  engine::Slider* s = distanceSlider.get();
  // A level without a path measures straight-line distance, whatever the scene says.
  bool hasPath = splineProjector && splineProjector->path && !splineProjector->path->spline.empty();
  if (calculate || !hasPath) {
    if (!v || !finishPoint) return;
    float d = glm::length(v->node().position() - finishPoint->node().position());
    // Progress is the distance gained since the start: 200 at the start and 150 now gives 50. It
    // goes negative if the vehicle is farther from the finish than where it began.
    distance = totalDistance - d;
    if (s) s->SetValue(distance);
  } else {
    if (!s) return;
    // The projector gives a fraction, so the range set in metres by Begin is replaced before the
    // value is set.
    s->maxValue = 1.0f;
    s->SetValue(splineProjector ? static_cast<float>(splineProjector->result()) : 0.0f);
  }
}

void TotalDistanceHandler::Inspect(nlohmann::json& out) const {
  out["calculate"] = calculate;
  out["distance"] = distance;
  out["totalDistance"] = totalDistance;
  if (auto* s = distanceSlider.get()) {
    out["value"] = s->value();
    out["max"] = s->maxValue;
    out["fill"] = s->normalizedValue();
  }
}

// Starting from the current position keeps the first frame from counting the way from the origin.
void TotalDistanceTravelled::OnCreate() { lastPosition = node().position(); }

void TotalDistanceTravelled::OnFrame() {
  glm::vec3 p = node().position();
  // Adds the length of every move, so going back and forth counts both ways.
  totalDistance += glm::length(p - lastPosition);
  lastPosition = p;
  // Every frame: into the log file only (under its cap).
  if (auto* sp = splineProjector.get()) engine::log::ToFile(std::to_string(sp->result()));
}

void TotalDistanceTravelled::OnDestroy() {
  std::ostringstream s;
  s << "Total distance travelled:" << totalDistance;
  engine::log::Info(s.str());
}

}  // namespace game
