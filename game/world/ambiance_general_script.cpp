/*
 * Measures how far a trigger volume lies from the finish and reports the volume's settings for
 * inspection. The measurement runs at the start and whenever other code asks for it again.
 */
#include "game/world/ambiance_general_script.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "game/vehicle/course_host.h"
#include "game/world/finish_obj_script.h"

namespace game {

void AmbianceGeneralScript::UpdateEndPointDistance() {
  // Without this flag the distance set in the scene is kept. It is also kept when a link is absent
  // on the way from host to finish object, record and reference point. A volume at (0, 0, 0) and a
  // point at (30, 0, 40) give 50.
  if (!calculateDistance) return;
  CourseHost* host = FindCourseHost(world());
  engine::Object* finish = host ? host->finishObject() : nullptr;
  auto* record = finish ? finish->GetComponent<FinishObjScript>() : nullptr;
  engine::Object* point = record ? record->completePos.get() : nullptr;
  if (!point) return;
  endPointDistance = glm::distance(node().position(), point->node().position());
}

void AmbianceGeneralScript::OnStart() { UpdateEndPointDistance(); }

void AmbianceGeneralScript::Inspect(nlohmann::json& out) const {
  out["volume"] = object().Path();
  nlohmann::json flags = nlohmann::json::array();
  // Flags are listed by name only when set, so a new flag must be added here to be reported.
  const std::pair<const char*, bool> named[] = {
      {"booster", booster},         {"boostNDrag", boostNDrag},       {"checkPoint", checkPoint},
      {"addForce", addForce},       {"sparkParticles", sparkParticles}, {"camAngle", camAngle},
      {"fixDrag", fixDrag},         {"handleDrag", handleDrag},       {"normalizeDrag", normalizeDrag},
      {"dragNnormal", dragNnormal}, {"switchCam", switchCam},         {"activateTrack", activateTrack},
      {"changeShader", changeShader}, {"forceStunt", forceStunt},     {"targetDragNnormal", targetDragNnormal},
      {"handleSteer", handleSteer}, {"normalShader", normalShader},   {"splinePath", splinePath}};
  for (const auto& [name, on] : named)
    if (on) flags.push_back(name);
  out["flags"] = flags;
  out["temp"] = temp;
  out["endPointDistance"] = endPointDistance;
}

}  // namespace game
