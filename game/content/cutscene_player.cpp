/*
 * Turns elapsed game time into a fraction of the camera path and places the node there each frame
 * until the run has ended. OnCreate sorts the events and sets up the splines that the other
 * methods rely on, so the data must be filled in before it; each OnEnable restarts the run from
 * zero.
 */
#include "game/content/cutscene_player.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace game::content {

void CutscenePlayer::OnCreate() {
  // OnFrame walks the events with a single index, so they must be in time order; the stable sort
  // keeps events with equal times in their listed order.
  std::stable_sort(data.events.begin(), data.events.end(),
                   [](const CutsceneEventData& a, const CutsceneEventData& b) { return a.time < b.time; });
  camera_.SetPoints(data.cameraPath);
  if (data.lookAt.size() > 1) target_.SetPoints(data.lookAt);
}

void CutscenePlayer::OnEnable() {
  time = 0.0f;
  ended = false;
  fired_ = 0;
  Place();
}

void CutscenePlayer::Place() {
  // At 3 s of a 12 s duration k is 0.25; a zero duration goes straight to the path's end.
  const double k = data.duration > 0.0f ? std::min(1.0, static_cast<double>(time / data.duration)) : 1.0;
  if (camera_.empty()) return;
  const glm::vec3 at = camera_.Evaluate(k);
  const glm::vec3 look = data.lookAt.size() > 1 ? target_.Evaluate(k) : data.lookAt.empty() ? at + glm::vec3(0, 0, 1)
                                                                                             : data.lookAt.front();
  node().SetPosition(at);
  // A look-at point almost on the camera gives no usable direction, so the last rotation stays.
  if (glm::length(look - at) > 1e-3f) node().SetRotation(engine::LookRotation(look - at));
}

void CutscenePlayer::OnFrame() {
  if (ended) return;
  time += static_cast<float>(world().clock().deltaTime);
  Place();
  while (fired_ < data.events.size() && data.events[fired_].time <= time) {
    const std::string& name = data.events[fired_++].name;
    if (name == "ShowFinish") onShowFinish.Invoke();
    else if (name == "Fade") onFade.Invoke();
    else if (name == "End") {
      ended = true;
      onEnd.Invoke();
      // Events sorted after "End" do not fire, even if they are due in this same frame.
      return;
    }
  }
  // A cutscene without an "End" event ends with its path.
  if (time >= data.duration && !ended) {
    ended = true;
    onEnd.Invoke();
  }
}

void CutscenePlayer::Inspect(nlohmann::json& out) const {
  out["time"] = time;
  out["duration"] = data.duration;
  out["ended"] = ended;
}

}  // namespace game::content
