#pragma once
// One generated day tile of the daily-reward window: its day, prize and state, drawn
// into the template's labels and images.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/ui_types.h"
#include "game/frontend/daily_rewards.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace game {

class DailyRewardUI : public engine::Component {
public:
  enum class RewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

  bool showRewardName = true;
  engine::WeakRef<engine::Text> textDay, textReward;
  engine::WeakRef<engine::UiImage> imageRewardBackground, imageReward;
  engine::UiColor colorClaim{1, 1, 1, 1};
  engine::UiColor colorUnclaimed{0.5f, 0.5f, 0.5f, 1};

  int day = 0;  // 1-based
  Reward reward;
  RewardState state = RewardState::UNCLAIMED_UNAVAILABLE;

  // Writes the day, the amount (and unit) and the picture.
  void Initialize();
  // Colours the background by state.
  void Refresh();
};

}  // namespace game
