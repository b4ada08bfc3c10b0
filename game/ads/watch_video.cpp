/*
 * Takes a rewarded video from the button press to the hand-over to the ad controller. A click
 * picks a network and starts a routine that installs the reward, shows the loading panel, waits,
 * and asks the controller for the video. The panel and the unpaid mark live on the controller, so
 * a show cut short has to reset them there.
 */
#include "game/ads/watch_video.h"

#include "engine/ads/ad_overlay.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/ads/ads_controller.h"

namespace game {

void WatchVideo::CancelPending() {
  StopAllRoutines();
  // Stopped routines never reach their own decrement, so the count is cleared here.
  pending_ = 0;
}

void DropRewardedShow(engine::World& world) {
  std::vector<WatchVideo*> buttons;
  for (engine::Object* root : world.roots()) root->GetComponentsInChildren(buttons, true);
  for (WatchVideo* b : buttons) b->CancelPending();
  if (auto* overlay = world.service<engine::AdOverlay>(); overlay && overlay->fullScreenOpen()) overlay->CloseFullScreen();
  if (AdsController* ads = AdsController::Existing()) {
    ads->OnUserEarnedRewardEvent.RemoveAllListeners();
    AdsController::SetShown(ads->_RewardedLoading, false);
    ads->rewardedUnpaid = false;
  }
}

WatchVideo& AddWatchVideo(engine::Object& button, engine::SceneEvent::Action reward) {
  auto& hook = button.AddComponent<WatchVideo>();
  hook.RewadFunction.AddListener(std::move(reward));
  return hook;
}

void WatchVideo::OnStart() {
  if (!WatchVideoButton) WatchVideoButton = object().GetComponent<engine::Button>();
  if (engine::Button* b = WatchVideoButton.get()) {
    // The listener holds a weak reference, so a click after this component has gone does nothing.
    engine::WeakRef<WatchVideo> self = this;
    b->onClick.AddListener([self] {
      if (self) self->ShowWatchVideo();
    });
  }
}

void WatchVideo::ShowWatchVideo() {
  AdsController* ads = AdsController::Instance(world());
  if (ads->IsRewaredVideo()) StartRoutine(DelayAd("Admob"));
  else if (ads->PulseRewardedHandler) StartRoutine(DelayAd("Pulse"));
}

engine::Routine WatchVideo::DelayAd(std::string network) {
  AdsController* ads = AdsController::Instance(world());
  ads->OnUserEarnedRewardEvent = RewadFunction;  // replaced, not added to
  AdsController::SetShown(ads->_RewardedLoading, true);
  ads->rewardedUnpaid = true;
  // A count and not a flag: two presses within the wait make it 2, and it stays above zero until
  // both have resumed.
  ++pending_;
  co_await engine::WaitRealSeconds{3};
  --pending_;
  AdsController::Instance(world())->ShowRewardedBy(network);
}

void WatchVideo::OnDisable() {
  // A sequence cut short before its video would leave the controller's panel up.
  if (AdsController* ads = AdsController::Existing(); ads && pending_ > 0) {
    AdsController::SetShown(ads->_RewardedLoading, false);
    ads->rewardedUnpaid = false;
  }
  pending_ = 0;
}

}  // namespace game
