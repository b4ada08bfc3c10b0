/*
 * Writes one day's data into whichever tile widgets are still alive. Initialize fills in the texts
 * and picture; Refresh sets the colour and has to be called again after a change of state.
 */
#include "game/frontend/daily_reward_ui.h"

#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace game {

void DailyRewardUI::Initialize() {
  if (engine::Text* t = textDay.get()) t->text = "Day " + std::to_string(day);
  if (engine::Text* t = textReward.get()) {
    // An amount below 1 shows the unit alone.
    if (reward.reward >= 1) t->text = std::to_string(reward.reward) + (showRewardName ? " " + reward.unit : "");
    else t->text = reward.unit;
  }
  if (engine::UiImage* img = imageReward.get())
    if (reward.sprite.valid()) img->sprite = reward.sprite;
}

void DailyRewardUI::Refresh() {
  if (engine::UiImage* bg = imageRewardBackground.get())
    bg->color = state == RewardState::UNCLAIMED_UNAVAILABLE ? colorUnclaimed : colorClaim;
}

}  // namespace game
