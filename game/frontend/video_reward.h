#pragma once
// A rewarded-video button's reward action, bound in the scene (100 coins, the next
// level, the shown vehicle). No game code calls it: the ad layer fires it once a video
// has paid out, and the scenario verb "rewarded PATH" fires it for tests.
#include "engine/core/component.h"
#include "engine/core/scene_event.h"

namespace game {

class VideoReward : public engine::Component {
public:
  engine::SceneEvent reward;
};

}  // namespace game
