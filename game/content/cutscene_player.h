#pragma once
// The level's opening fly-by: while its object is shown, its camera flies along the
// cutscene's camera path over `duration` seconds of game time, looking along the
// look-at points, and fires the cutscene's events at their times: "ShowFinish",
// "Fade", and "End" (the gameplay controller binds its cutscene end to `onEnd`).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/scene_event.h"
#include "engine/path/spline.h"
#include "game/content/content_data.h"

namespace game::content {

class CutscenePlayer : public engine::Component, public engine::Inspectable {
public:
  CutsceneData data;
  engine::SceneEvent onShowFinish, onFade, onEnd;
  float time = 0.0f;
  bool ended = false;

  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  std::string InspectName() const override { return "cutscene"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void Place();
  engine::Spline camera_, target_;
  std::size_t fired_ = 0;  // events fired so far, in time order
};

}  // namespace game::content
