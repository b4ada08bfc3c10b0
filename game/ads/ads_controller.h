#pragma once
// The game's single advertising object: the ad units of the AdMob and Pulse Ads
// networks, the once-per-run device exclusion rule, network start-up, the banners,
// interstitials and rewarded videos and the reward event that pays a watched video.
// Created on first use (Instance) or by the scene, kept across scene loads, never
// torn down. AdMob calls back on its own thread: everything that touches game state,
// screen objects or scene events is moved onto the frame loop through the frame-loop
// queue; the log lines are written where the callback arrives. Pulse Ads calls back
// on the frame loop.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/admob.h"
#include "engine/ads/pulse_ads.h"
#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world_instance.h"

namespace engine {
class Object;
class World;
class FrameLoopQueue;
}  // namespace engine

namespace game {

using BannerPosition = engine::admob::AdPosition;

class AdsController : public engine::Component, public engine::Inspectable {
public:
  static engine::WorldInstance<AdsController> instance;  // one per world
  // The controller: the registered one, else one present in the loaded scenes, else a
  // new one from the "AdsController" template.
  static AdsController* Instance(engine::World& world);
  // The registered controller if it is there and not going away, else null; for hooks
  // that run while screens close (no controller is made then).
  static AdsController* Existing();
  // Does nothing: reaching it through Instance makes sure the controller exists.
  void Initialize() {}

  // --- configuration (scene values) ------------------------------------------------
  bool TestAD = false;
  std::string BannerID;
  std::string NativeBannerID;
  std::string InterstitialID;
  std::string RewardedVideoID;
  std::string PulseID;
  std::string PulseIntersialID;
  std::string PulseRewardedID;
  BannerPosition _BannerPostions = BannerPosition::Top;
  BannerPosition _NativeBannerPostions = BannerPosition::BottomLeft;

  // --- screen objects (each may be missing) ------------------------------------------
  engine::WeakRef<engine::Object> _CPBannerAd;
  engine::WeakRef<engine::Object> _CPNativeAd;
  engine::WeakRef<engine::Object> _LoadingScreen;
  engine::WeakRef<engine::Object> _BannerSpaceTop;
  engine::WeakRef<engine::Object> _BannerSpaceLeft;
  engine::WeakRef<engine::Object> _NativeSpace;
  engine::WeakRef<engine::Object> _RewardedLoading;

  // --- ad objects (each replaced by a new request) -----------------------------------
  std::shared_ptr<engine::admob::BannerView> bannerView;
  std::shared_ptr<engine::admob::BannerView> bannerViewNative;
  std::shared_ptr<engine::admob::InterstitialAd> interstitial;
  std::shared_ptr<engine::admob::RewardedAd> rewardedAd;

  // --- scene events (invoked on the frame loop) --------------------------------------
  engine::SceneEvent OnAdLoadedEvent;
  engine::SceneEvent OnAdFailedToLoadEvent;
  engine::SceneEvent OnAdOpeningEvent;
  engine::SceneEvent OnAdFailedToShowEvent;
  engine::SceneEvent OnUserEarnedRewardEvent;  // the reward event: a watch-video button replaces it
  engine::SceneEvent OnAdClosedEvent;

  // --- state ---------------------------------------------------------------------------
  bool PulseIntersialHandler = false;  // a Pulse Ads interstitial is loaded and not shown
  bool PulseRewardedHandler = false;   // a Pulse Ads rewarded video is loaded and not shown
  std::string _API_Level;              // decimal API level, read once at start-up
  std::vector<std::string> ExculdeDevicesList;
  std::string DeviceModel;
  bool DeviceInculdeExculde_Flag = true;  // ads allowed on this device
  bool isAdmobInitialized = false;        // written on the frame loop only
  engine::WaitSeconds adRequestDealy{0.3};  // game seconds between start-up requests

  // --- start-up --------------------------------------------------------------------------
  bool IsInternetAvailable() const;
  // The Android API level; throws engine::PlatformError where there is none.
  static int getSDKInt(const engine::World& world);
  bool CheckExculdeDeviceModel() const;
  void SetUpTestIDs();
  void HandleInitCompleteAction(const engine::admob::InitializationStatus& status);  // any thread
  static void PrintStatus(std::string_view message);  // any thread
  engine::Routine InitializeFullScreenAds();
  void OnInitializationComplete();
  void OnInitializationFailed(engine::pulse::InitializationError error, const std::string& message);

  // --- banners ---------------------------------------------------------------------------
  void RequestBanner();
  void RequestBannerNative();
  static engine::admob::AdRequest request() { return {}; }
  void ShowBanner();
  void HideBanner();
  void ChangeBannerPosition(BannerPosition position);
  void SetBannerSpace();
  void ShowBannerNative();
  void HideBannerNative();
  void ShowCPNative();

  // --- full-screen ads -------------------------------------------------------------------
  void CompleteAds();
  void ShowInterstitial();
  void ShowInterstitialWithLoading();
  engine::Routine ShowDelayAd();
  void RequestInterstitial();
  void LoadInerstitialAd();
  void ShowInerstitialAd();
  void RequestRewardBasedVideo();
  void ShowRewaredVideo();
  bool IsRewaredVideo();
  void LoadRewardedAd();
  void ShowRewardedAd();
  void ShowWatchVideoAD(std::string network);
  engine::Routine WatchVideo(std::string network);
  // Shows a rewarded video from the selected network ("Admob" or "Pulse") and takes
  // the rewarded loading panel down when nothing could go on screen.
  void ShowRewardedBy(const std::string& network);

  void OnPulseAdsAdLoaded(const std::string& placementId);
  void OnPulseAdsFailedToLoad(const std::string& placementId, engine::pulse::LoadError error,
                              const std::string& message);
  void OnPulseAdsShowFailure(const std::string& placementId, engine::pulse::ShowError error,
                             const std::string& message);
  void OnPulseAdsShowStart(const std::string& placementId);
  void OnPulseAdsShowClick(const std::string& placementId);
  void OnPulseAdsShowComplete(const std::string& placementId, engine::pulse::ShowCompletionState state);

  // A rewarded show is under way (its loading panel up or its video on screen) and has
  // not paid yet: set when a watch-video sequence starts; cleared by the payout, a close,
  // a failure or a dropped show. Only such a show may be paid by a shortcut.
  bool rewardedUnpaid = false;

  // The start-up has run (the networks were asked to start, or the run has no ads).
  bool networksStarted() const { return started_; }

  // Shows or hides a screen object of the controller if it is there.
  static void SetShown(const engine::WeakRef<engine::Object>& object, bool shown);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  std::string InspectName() const override { return "AdsController"; }
  void Inspect(nlohmann::json& out) const override;

private:
  bool started_ = false;
  class PulseListener;
  bool Admob() const;  // AdMob started and the device not excluded
  // Runs work on the frame loop at the next frame (from any thread).
  void OnFrameLoop(std::function<void()> work);
  // Queues a scene event of this controller onto the frame loop.
  void QueueEvent(engine::SceneEvent AdsController::*event);
  bool TryShowRewaredVideo();
  std::weak_ptr<engine::pulse::LoadListener> loadListener() const;
  std::weak_ptr<engine::pulse::ShowListener> showListener() const;

  engine::FrameLoopQueue* queue_ = nullptr;
  engine::admob::MobileAds* admob_ = nullptr;
  engine::pulse::PulseAds* pulse_ = nullptr;
  std::shared_ptr<PulseListener> pulseListener_;
};

}  // namespace game
