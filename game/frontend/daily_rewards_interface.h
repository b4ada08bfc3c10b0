#pragma once
// The daily-reward window: the seven day tiles, the claim and close buttons, the
// countdown to the next day, the prize panel and the coin payment with its counting
// animation. Lives on the same object as the DailyRewards timer.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/ui_texture.h"

namespace engine {
class Button;
class Object;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class DailyRewards;
class DailyRewardUI;

class DailyRewardsInterface : public engine::Component, public engine::Inspectable {
public:
  engine::WeakRef<engine::Object> canvas;             // the window's root
  engine::WeakRef<engine::Object> dailyRewardsGroup;  // holds the generated tiles
  // Builds one day tile under the group; its root carries a DailyRewardUI.
  std::function<DailyRewardUI&(engine::Object& group)> dayTemplate;
  // The seven scene tiles: child 2 the highlight (with a ShineEffect), child 5 the
  // claimed mark; each carries a button and an image.
  std::vector<engine::WeakRef<engine::Object>> rewards;
  engine::UiSprite normal, highlighter;
  std::vector<engine::WeakRef<engine::Object>> tutorial;
  engine::WeakRef<engine::Object> panelReward;
  engine::WeakRef<engine::UiImage> imageReward;
  engine::WeakRef<engine::Text> textReward;
  engine::WeakRef<engine::Text> totalRewardTextWin;
  engine::WeakRef<engine::Object> img;
  engine::WeakRef<engine::Button> buttonClaim, buttonCloseReward, buttonClose, buttonCloseWindow;
  engine::WeakRef<engine::Text> textTimeDue;

  std::vector<engine::WeakRef<DailyRewardUI>> dailyRewardsUI;
  engine::WeakRef<DailyRewards> dailyRewards;
  bool readyToClaim = false;
  int totalDisplayScore = 0;

  void OnCreate() override;   // hides the window, finds the timer
  void OnEnable() override;   // subscribes to the claim notification
  void OnDisable() override;  // and drops the subscription
  void OnStart() override;    // tiles, buttons, first drawing

  void UpdateUI();
  void CheckTimeDifference();
  void OnClaimPrize(int day);
  void ClaimPrize(int day);  // pays the coins of that day
  void TotalScoreUpdater(int rewards);
  void RewardClaimedPrefs();  // bound in the scene: advances "Dayz"

  std::string InspectName() const override { return "DailyRewardWindow"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void ShowClaimedMarks();
  void SetHighlight(engine::Object& tile, bool on);
  void OnTimeReady(bool ok);
  engine::Routine Countdown();
  engine::Routine CountCoins(int target);
  int claimSubscription_ = 0;
  bool started_ = false;
};

// Coins paid for a day of the cycle (1 to 7); 0 for any other day.
int DailyRewardCoins(int day);

}  // namespace game
