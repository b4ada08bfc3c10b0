/*
 * Holds one reward action at a time and pays it in place of a rewarded video. Bind stores the
 * action and its name; Fire, also reached through the key in OnFrame, runs it once or drops it.
 */
#include "game/play/reward_relay.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "game/ads/ads_controller.h"
#include "game/ads/watch_video.h"

namespace game {

engine::WorldInstance<RewardRelay> RewardRelay::instance;

void RewardRelay::OnCreate() { instance.Set(world(), this); }

bool RewardRelay::VideoWaiting() const {
  AdsController* ads = AdsController::Existing();
  return ads && ads->rewardedUnpaid;
}

void RewardRelay::Bind(std::string name, engine::SceneEvent::Action action) {
  boundName = std::move(name);
  rewardEvent.Replace(std::move(action));
}

bool RewardRelay::Fire() {
  if (rewardEvent.empty()) return false;
  if (!VideoWaiting()) {
    rewardEvent.RemoveAllListeners();
    boundName.clear();
    return false;
  }
  DropRewardedShow(world());  // this pays instead of the video: no second payout
  engine::log::Info("reward earned: " + boundName);
  // The binding is cleared before the copy runs, so a reward bound by the action itself is kept.
  engine::SceneEvent paid = rewardEvent;
  rewardEvent.RemoveAllListeners();
  boundName.clear();
  paid.Invoke();
  return true;
}

void RewardRelay::OnFrame() {
  auto* input = world().service<engine::InputRig>();
  if (!input || !input->GetKeyDown(kFireKey)) return;
  // Read first, because Fire empties the event even when it pays nothing.
  bool bound = !rewardEvent.empty();
  if (!Fire()) engine::log::Info(bound ? "no rewarded video waits for its payout" : "no reward is bound");
}

}  // namespace game
