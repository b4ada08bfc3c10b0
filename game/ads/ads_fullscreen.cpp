// Full-screen ads of AdsController: interstitials and rewarded videos from AdMob
// first and Pulse Ads as the fallback, their loading panels, the game time scale
// during a Pulse Ads show and the reward dispatch.
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "game/ads/ads_controller.h"
#include "game/ads/ads_format.h"

namespace game {

namespace pulse = engine::pulse;
using engine::admob::AdError;
using engine::admob::AdValue;
using engine::admob::Reward;

// --- interstitials ------------------------------------------------------------------

void AdsController::RequestInterstitial() {
  // When one of these tests fails nothing changes: an ad from an earlier request stays in place,
  // with its handlers.
  if (!Admob() || !IsInternetAvailable() || !admob_) return;
  // There is no earlier ad on the first request; on later ones the old ad is destroyed before its
  // replacement is created.
  if (interstitial) interstitial->Destroy();
  interstitial = admob_->CreateInterstitialAd(InterstitialID);
  // The handlers are attached before LoadAd at the end of the method, so no load result can arrive
  // while they are still unset.
  interstitial->OnAdLoaded = [this] {
    PrintStatus("Interstitial ad loaded.");
    QueueEvent(&AdsController::OnAdLoadedEvent);
  };
  interstitial->OnAdFailedToLoad = [this](const AdError& error) {
    PrintStatus("Interstitial ad failed to load with error: " + error.ToString());
    QueueEvent(&AdsController::OnAdFailedToLoadEvent);
  };
  interstitial->OnAdOpening = [this] {
    PrintStatus("Interstitial ad opening.");
    QueueEvent(&AdsController::OnAdOpeningEvent);
  };
  interstitial->OnAdClosed = [this] {
    PrintStatus("Interstitial ad closed.");
    QueueEvent(&AdsController::OnAdClosedEvent);
    // The used ad is replaced by a fresh request. It goes through OnFrameLoop because
    // RequestInterstitial destroys the ad whose handler is running at this point.
    OnFrameLoop([this] { RequestInterstitial(); });
  };
  interstitial->OnAdFailedToShow = [](const AdError&) { PrintStatus("Interstitial ad failed to show."); };
  interstitial->OnPaidEvent = [](const AdValue& value) {
    PrintStatus(PaidEventLine("Interstitial ad received a paid event.", value));
  };
  interstitial->LoadAd(request());
}

// Tries a loaded AdMob interstitial first, then Pulse Ads if its placement has reported loaded. If
// neither can be shown, the call shows nothing and queues an AdMob request for a later call.
void AdsController::CompleteAds() {
  if (!isAdmobInitialized) return;
  if (!DeviceInculdeExculde_Flag || !IsInternetAvailable()) return;
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    return;
  }
  if (pulse_ && pulse_->IsInitialized() && PulseIntersialHandler) {
    // Starts as true so that a failed read of the API level counts as 27: the exception is logged,
    // Pulse Ads is skipped and control reaches the AdMob request at the end.
    bool api27 = true;
    try {
      api27 = getSDKInt(world()) == 27;  // read afresh
    } catch (const std::exception& e) {
      engine::log::Error(std::string("Pulse Ads interstitial skipped: ") + e.what());
    }
    if (!api27) {
      // Show must come before load. Showing clears PulseIntersialHandler and the load sets it
      // again through OnPulseAdsAdLoaded; in the other order the clear could wipe out a fresh
      // answer.
      ShowInerstitialAd();
      LoadInerstitialAd();
      return;
    }
  }
  PrintStatus("Interstitial ad is not ready yet.");
  OnFrameLoop([this] { RequestInterstitial(); });
}

// Unlike CompleteAds, this has no Pulse Ads fallback: without a loaded AdMob ad it only queues a
// request.
void AdsController::ShowInterstitial() {
  if (!isAdmobInitialized) return;
  if (!DeviceInculdeExculde_Flag || !IsInternetAvailable()) return;
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    return;
  }
  PrintStatus("Interstitial ad is not ready yet.");
  OnFrameLoop([this] { RequestInterstitial(); });
}

void AdsController::ShowInterstitialWithLoading() { StartRoutine(ShowDelayAd()); }

// Keeps the panel up for six real seconds, two before the ad is tried and four after, whether or
// not an ad appeared. Real time keeps the routine going while the game's time scale is 0.
engine::Routine AdsController::ShowDelayAd() {
  SetShown(_LoadingScreen, true);
  co_await engine::WaitRealSeconds{2};
  ShowInterstitial();
  co_await engine::WaitRealSeconds{4};
  SetShown(_LoadingScreen, false);
}

void AdsController::LoadInerstitialAd() {
  if (pulse_) pulse_->Load(PulseIntersialID, loadListener());
}

void AdsController::ShowInerstitialAd() {
  // Cleared at the time of the show, not at its end, so CompleteAds will not pick this placement
  // again until another load is reported.
  PulseIntersialHandler = false;
  if (pulse_) pulse_->Show(PulseIntersialID, showListener());
}

// --- rewarded videos ----------------------------------------------------------------

void AdsController::RequestRewardBasedVideo() {
  if (!Admob() || !IsInternetAvailable() || !admob_) return;
  rewardedAd = admob_->CreateRewardedAd(RewardedVideoID);
  rewardedAd->OnAdLoaded = [this] {
    PrintStatus("Reward ad loaded.");
    QueueEvent(&AdsController::OnAdLoadedEvent);
  };
  rewardedAd->OnAdFailedToLoad = [this](const AdError&) {
    PrintStatus("Reward ad failed to load.");
    QueueEvent(&AdsController::OnAdFailedToLoadEvent);
  };
  rewardedAd->OnAdOpening = [this] {
    PrintStatus("Reward ad opening.");
    QueueEvent(&AdsController::OnAdOpeningEvent);
  };
  rewardedAd->OnAdFailedToShow = [this](const AdError& error) {
    // The panel and rewardedUnpaid are changed on the frame loop, while the log line is written
    // straight from the callback.
    OnFrameLoop([this] {
      SetShown(_RewardedLoading, false);
      rewardedUnpaid = false;
    });
    PrintStatus("Reward ad failed to show with error: " + error.ToString());
    QueueEvent(&AdsController::OnAdFailedToShowEvent);
  };
  // Closing pays nothing by itself. After an earned reward the panel is already down and the flag
  // already cleared, so the cleanup here just repeats that; after an early exit it is what ends
  // the wait.
  rewardedAd->OnAdClosed = [this] {
    OnFrameLoop([this] {
      SetShown(_RewardedLoading, false);
      rewardedUnpaid = false;
    });
    PrintStatus("Reward ad closed.");
    QueueEvent(&AdsController::OnAdClosedEvent);
    OnFrameLoop([this] { RequestRewardBasedVideo(); });
  };
  // The amount goes to the log alone. OnUserEarnedRewardEvent carries no value, so its listeners
  // decide what the player gets.
  rewardedAd->OnUserEarnedReward = [this](const Reward& reward) {
    OnFrameLoop([this] {
      SetShown(_RewardedLoading, false);
      rewardedUnpaid = false;
    });
    PrintStatus("User earned Reward ad reward: " + NumberText(reward.amount));
    QueueEvent(&AdsController::OnUserEarnedRewardEvent);
  };
  rewardedAd->OnPaidEvent = [](const AdValue& value) {
    PrintStatus(PaidEventLine("Rewarded ad received a paid event.", value));
  };
  rewardedAd->LoadAd(request());
}

// True means that Show was called, not that a video is on screen. A failure after that arrives
// through OnAdFailedToShow, which also takes the panel down.
bool AdsController::TryShowRewaredVideo() {
  if (!Admob() || !IsInternetAvailable()) return false;
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    return true;
  }
  PrintStatus("Rewarded ad is not ready yet.");
  OnFrameLoop([this] { RequestRewardBasedVideo(); });
  return false;
}

void AdsController::ShowRewaredVideo() { TryShowRewaredVideo(); }

bool AdsController::IsRewaredVideo() {
  if (!isAdmobInitialized || !IsInternetAvailable()) return false;
  // An ad that exists but is still loading gives a plain false, so polling does not restart its
  // load. A new request is queued just when there is no ad object.
  if (rewardedAd) return rewardedAd->IsLoaded();
  PrintStatus("Rewarded ad is not ready yet.");
  OnFrameLoop([this] { RequestRewardBasedVideo(); });
  return false;
}

void AdsController::LoadRewardedAd() {
  if (pulse_) pulse_->Load(PulseRewardedID, loadListener());
}

void AdsController::ShowRewardedAd() {
  PulseRewardedHandler = false;
  if (pulse_) pulse_->Show(PulseRewardedID, showListener());
}

void AdsController::ShowWatchVideoAD(std::string network) { StartRoutine(WatchVideo(std::move(network))); }

// The network name is taken by value because the routine still needs it after the wait, when the
// caller's string may be gone.
engine::Routine AdsController::WatchVideo(std::string network) {
  SetShown(_RewardedLoading, true);
  // Stays true from here until the video is rewarded, closed, skipped or found impossible to show;
  // every path that clears it also hides the panel.
  rewardedUnpaid = true;
  co_await engine::WaitRealSeconds{3};
  ShowRewardedBy(network);
}

// The name must match exactly: "Admob" works, while "admob" matches neither branch, leaves
// onScreen false and brings the panel straight down.
void AdsController::ShowRewardedBy(const std::string& network) {
  bool onScreen = false;
  if (network == "Pulse") {
    ShowRewardedAd();
    LoadRewardedAd();
    // Pulse Ads answers every show with a start or a failure; the failure takes the
    // panel down. Without the network nothing will.
    onScreen = pulse_ != nullptr;
  } else if (network == "Admob") {
    onScreen = TryShowRewaredVideo();
  }
  // No video is coming: the panel must not stay up for good.
  if (!onScreen) {
    SetShown(_RewardedLoading, false);
    rewardedUnpaid = false;
  }
}

// --- Pulse Ads callbacks (frame loop) ------------------------------------------------

void AdsController::OnPulseAdsAdLoaded(const std::string& placementId) {
  engine::log::Info("OnPulseAdsAdLoaded " + placementId);
  // The two tests are independent, so a placement ID used for both kinds sets both flags.
  if (placementId == PulseIntersialID) PulseIntersialHandler = true;
  if (placementId == PulseRewardedID) PulseRewardedHandler = true;
}

void AdsController::OnPulseAdsFailedToLoad(const std::string& placementId, pulse::LoadError error,
                                           const std::string& message) {
  engine::log::Info("Error showing Ad Unit " + placementId + ": " + pulse::Name(error) + " - " + message);
}

void AdsController::OnPulseAdsShowFailure(const std::string& placementId, pulse::ShowError, const std::string&) {
  // A failed interstitial leaves the panel alone, since it belongs to the rewarded flow.
  if (placementId == PulseRewardedID) {
    SetShown(_RewardedLoading, false);
    rewardedUnpaid = false;
  }
  engine::log::Info("OnPulseAdsShowFailure");
}

void AdsController::OnPulseAdsShowStart(const std::string&) {
  engine::log::Info("OnPulseAdsShowStart");
  // Stops scaled game time for an interstitial as well as a rewarded video; OnPulseAdsShowComplete
  // sets the scale back to 1.
  world().SetTimeScale(0);
}

void AdsController::OnPulseAdsShowClick(const std::string&) { engine::log::Info("OnPulseAdsShowClick"); }

void AdsController::OnPulseAdsShowComplete(const std::string& placementId, pulse::ShowCompletionState state) {
  engine::log::Info(std::string("OnPulseAdsShowComplete ") + pulse::Name(state));
  // Only a completed rewarded placement pays, through the same event as AdMob. The flag is cleared
  // before Invoke, so listeners already see the video as settled.
  if (placementId == PulseRewardedID && state == pulse::ShowCompletionState::Completed) {
    engine::log::Info("rewared Player");
    rewardedUnpaid = false;
    OnUserEarnedRewardEvent.Invoke();
    SetShown(_RewardedLoading, false);
  } else if (placementId == PulseRewardedID) {
    // Skipped pays nothing; an undetermined end pays nothing either, and the panel
    // comes down all the same.
    SetShown(_RewardedLoading, false);
    rewardedUnpaid = false;
  }
  world().SetTimeScale(1);
}

}  // namespace game
