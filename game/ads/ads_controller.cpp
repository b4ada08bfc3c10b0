/*
 * Registers one controller per world, starts the ad networks and brings their callbacks back to
 * it. OnStart looks up the services, applies the device rule and asks AdMob to initialize. AdMob's
 * completion is moved to the frame loop and starts a routine that spaces out the first requests,
 * then starts Pulse Ads, whose own completion loads its two full-screen ads. Work queued through
 * OnFrameLoop and calls arriving through PulseListener are both dropped once the controller is
 * gone.
 */
#include "game/ads/ads_controller.h"

#include <nlohmann/json.hpp>

#include "engine/ads/ad_activity.h"
#include "engine/ads/frame_loop_queue.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "game/ads/ads_template.h"

namespace game {

namespace pulse = engine::pulse;

engine::WorldInstance<AdsController> AdsController::instance;

// The three Pulse Ads listener roles, forwarded to the controller while it lives.
class AdsController::PulseListener : public pulse::InitializationListener,
                                     public pulse::LoadListener,
                                     public pulse::ShowListener {
public:
  explicit PulseListener(AdsController* c) : c_(c) {}
  void OnInitializationComplete() override {
    if (c_) c_->OnInitializationComplete();
  }
  void OnInitializationFailed(pulse::InitializationError e, const std::string& m) override {
    if (c_) c_->OnInitializationFailed(e, m);
  }
  void OnPulseAdsAdLoaded(const std::string& p) override {
    if (c_) c_->OnPulseAdsAdLoaded(p);
  }
  void OnPulseAdsFailedToLoad(const std::string& p, pulse::LoadError e, const std::string& m) override {
    if (c_) c_->OnPulseAdsFailedToLoad(p, e, m);
  }
  void OnPulseAdsShowFailure(const std::string& p, pulse::ShowError e, const std::string& m) override {
    if (c_) c_->OnPulseAdsShowFailure(p, e, m);
  }
  void OnPulseAdsShowStart(const std::string& p) override {
    if (c_) c_->OnPulseAdsShowStart(p);
  }
  void OnPulseAdsShowClick(const std::string& p) override {
    if (c_) c_->OnPulseAdsShowClick(p);
  }
  void OnPulseAdsShowComplete(const std::string& p, pulse::ShowCompletionState s) override {
    if (c_) c_->OnPulseAdsShowComplete(p, s);
  }

private:
  // Weak, because the listener is shared and a network may still hold it after the controller is
  // destroyed; late calls then do nothing.
  engine::WeakRef<AdsController> c_;
};

// Handed out weak so that a load in progress does not keep the listener alive; empty until OnStart
// has made it.
std::weak_ptr<pulse::LoadListener> AdsController::loadListener() const { return pulseListener_; }
std::weak_ptr<pulse::ShowListener> AdsController::showListener() const { return pulseListener_; }

AdsController* AdsController::Instance(engine::World& world) {
  if (AdsController* c = instance.in(world)) return c;
  for (engine::Object* root : world.roots()) {
    // An object on its way out must not be registered again, as its OnDestroy would soon empty the
    // slot.
    if (root->destroying()) continue;
    if (auto* found = root->GetComponentInChildren<AdsController>()) {
      instance.Set(world, found);
      return found;
    }
  }
  world.Instantiate(AdsControllerTemplate());  // its controller claims the instance
  // Relies on OnCreate having run inside Instantiate; the slot is read back instead of searching
  // the new object.
  return instance.in(world);
}

AdsController* AdsController::Existing() {
  AdsController* c = instance.get();
  // The slot is cleared only in OnDestroy, so a controller already marked for destruction can
  // still be registered here.
  return c && !c->object().destroying() ? c : nullptr;
}

void AdsController::OnCreate() { engine::ClaimInstance(instance, this); }

void AdsController::OnDestroy() {
  // Screens closing after this (a world ending) find no controller.
  if (instance.in(world()) == this) instance.Set(world(), nullptr);
}

void AdsController::OnStart() {
  // A duplicate that did not get the slot stops here, so the networks are not started twice.
  if (instance.in(world()) != this) return;
  // Set before anything can fail: networksStarted() also reports true when the catch below ends
  // the start-up without ads.
  started_ = true;
  queue_ = world().service<engine::FrameLoopQueue>();
  admob_ = world().service<engine::admob::MobileAds>();
  pulse_ = world().service<pulse::PulseAds>();
  pulseListener_ = std::make_shared<PulseListener>(this);
  auto* device = world().service<engine::Device>();
  try {
    if (TestAD) SetUpTestIDs();
    else _API_Level = std::to_string(getSDKInt(world()));
  } catch (const std::exception& e) {
    // Without the platform's version class the run goes on without ads.
    engine::log::Error(std::string("ads not started: ") + e.what());
    return;
  }
  DeviceModel = device ? device->model : std::string();
  // The check answers "excluded" and the flag means "allowed", hence the negation.
  DeviceInculdeExculde_Flag = !CheckExculdeDeviceModel();
  if (admob_) {
    admob_->Initialize([this](const engine::admob::InitializationStatus& status) { HandleInitCompleteAction(status); });
  }
}

bool AdsController::IsInternetAvailable() const {
  auto* device = world().service<engine::Device>();
  // No device service counts as offline.
  return device && device->reachability != engine::NetworkReachability::NotReachable;
}

int AdsController::getSDKInt(const engine::World& world) {
  auto* device = world.service<engine::Device>();
  if (!device) throw engine::PlatformError("no device service");
  return device->ApiLevel();
}

bool AdsController::CheckExculdeDeviceModel() const {
  for (const std::string& model : ExculdeDevicesList)
    if (DeviceModel == model && _API_Level == "27") return true;
  auto* device = world().service<engine::Device>();
  int memory = device ? device->memoryMB : 0;
  // Below 600 MB is excluded whatever the model, but only at level 27: 512 MB there gives true,
  // while 600 MB there or 512 MB at level 28 gives false.
  return _API_Level == "27" && device && memory < 600;
}

// Overwrites the scene's AdMob units and PulseID; PulseIntersialID and PulseRewardedID keep their
// scene values.
void AdsController::SetUpTestIDs() {
  BannerID = "ca-app-pub-3940256099942544/6300978111";
  NativeBannerID = "ca-app-pub-3940256099942544/6300978111";
  InterstitialID = "ca-app-pub-3940256099942544/1033173712";
  RewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
  PulseID = "1234567";
}

void AdsController::PrintStatus(std::string_view message) { engine::log::Info(message); }

void AdsController::HandleInitCompleteAction(const engine::admob::InitializationStatus&) {
  engine::log::Info("Initialization complete.");
  // The flag and the routine belong to the frame loop, while this callback may arrive on another
  // thread.
  OnFrameLoop([this] {
    PrintStatus("Initialization complete.");
    isAdmobInitialized = true;
    StartRoutine(InitializeFullScreenAds());
  });
}

engine::Routine AdsController::InitializeFullScreenAds() {
  // With the default 0.3 second wait the requests go out at about 0.3, 0.6, 0.9 and 1.2 game
  // seconds, and Pulse Ads starts at about 1.5.
  co_await adRequestDealy;
  RequestBanner();
  co_await adRequestDealy;
  RequestInterstitial();
  co_await adRequestDealy;
  RequestRewardBasedVideo();
  co_await adRequestDealy;
  RequestBannerNative();
  // The native banner is requested ahead of time but stays hidden until something shows it.
  HideBannerNative();
  co_await adRequestDealy;
  if (pulse_ && !pulse_->IsInitialized()) pulse_->Initialize(PulseID, TestAD, pulseListener_);
}

void AdsController::OnInitializationComplete() {
  engine::log::Info("Pulse Ads initialization complete.");
  LoadRewardedAd();
  LoadInerstitialAd();
}

void AdsController::OnInitializationFailed(pulse::InitializationError error, const std::string& message) {
  engine::log::Info(std::string("Pulse Ads Initialization Failed: ") + pulse::Name(error) + " - " + message);
}

void AdsController::SetShown(const engine::WeakRef<engine::Object>& object, bool shown) {
  if (engine::Object* o = object.get()) o->SetActive(shown);
}

// Both halves are needed: the flag alone starts out true, before the device has been checked.
bool AdsController::Admob() const { return isAdmobInitialized && DeviceInculdeExculde_Flag; }

void AdsController::OnFrameLoop(std::function<void()> work) {
  engine::WeakRef<AdsController> self = this;
  auto guarded = [self, work = std::move(work)] {
    // Tested when the work runs, not when it is queued, which is why callers can capture a plain
    // this.
    if (self) work();
  };
  if (queue_) queue_->Enqueue(std::move(guarded));
  else guarded();
}

void AdsController::QueueEvent(engine::SceneEvent AdsController::*event) {
  // Holds a pointer to the member, so listeners replaced between queueing and the next frame are
  // the ones invoked.
  OnFrameLoop([this, event] { (this->*event).Invoke(); });
}

void AdsController::Inspect(nlohmann::json& out) const {
  // A screen object that is absent reads as false, the same as a hidden one; only its own active
  // state counts, not its parents'.
  auto shown = [](const engine::WeakRef<engine::Object>& o) { return o && o->activeSelf(); };
  out["isAdmobInitialized"] = isAdmobInitialized;
  out["DeviceInculdeExculde_Flag"] = DeviceInculdeExculde_Flag;
  out["_API_Level"] = _API_Level;
  out["DeviceModel"] = DeviceModel;
  out["TestAD"] = TestAD;
  out["_BannerPostions"] = static_cast<int>(_BannerPostions);
  out["bannerView"] = static_cast<bool>(bannerView);
  out["bannerViewNative"] = static_cast<bool>(bannerViewNative);
  out["interstitialLoaded"] = interstitial && interstitial->IsLoaded();
  out["rewardedLoaded"] = rewardedAd && rewardedAd->IsLoaded();
  out["PulseIntersialHandler"] = PulseIntersialHandler;
  out["PulseRewardedHandler"] = PulseRewardedHandler;
  out["rewardActions"] = OnUserEarnedRewardEvent.size();
  out["rewardedUnpaid"] = rewardedUnpaid;
  out["shown"] = {{"_CPBannerAd", shown(_CPBannerAd)},         {"_CPNativeAd", shown(_CPNativeAd)},
                  {"_LoadingScreen", shown(_LoadingScreen)},   {"_BannerSpaceTop", shown(_BannerSpaceTop)},
                  {"_BannerSpaceLeft", shown(_BannerSpaceLeft)}, {"_NativeSpace", shown(_NativeSpace)},
                  {"_RewardedLoading", shown(_RewardedLoading)}};
  // These two keys appear only when the world has an AdActivity service.
  if (auto* activity = world().service<engine::AdActivity>()) {
    out["onScreen"] = activity->onScreen;
    out["networks"] = activity->counts();
  }
}

}  // namespace game
