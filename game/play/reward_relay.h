#pragma once
// A shortcut beside the rewarded video: a watch-video button also binds its reward action
// here (replacing the one bound before), and "reward fire" or, in the window, F9 pays it
// at once, as a finished video would, dropping the video's own show (no second payout).
// It stands in only for a rewarded show under way that has not paid: with none (the
// video paid already, or no video came) it pays nothing. No game code fires it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/core/world_instance.h"

namespace game {

class RewardRelay : public engine::Component {
public:
  static engine::WorldInstance<RewardRelay> instance;
  static constexpr int kFireKey = 290;  // F9

  engine::SceneEvent rewardEvent;  // the bound reward action
  std::string boundName;           // what is bound, for the dump and messages

  void Bind(std::string name, engine::SceneEvent::Action action);
  // Pays the bound reward once and clears it; false (and cleared) when nothing was
  // bound or no rewarded show waits for its payout.
  bool Fire();
  // A rewarded show is under way and has not paid (what Fire may stand in for).
  bool VideoWaiting() const;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace game
