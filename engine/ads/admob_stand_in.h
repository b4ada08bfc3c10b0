#pragma once
// The desktop stand-in of the AdMob network. It behaves as the phone SDK does for the
// game: start-up and loads complete after a delay, callbacks arrive on the network's
// own thread (engine::CallbackThread), a loaded flag is set when a load completes,
// banners draw as labelled placeholders and full-screen ads as test ads with a
// countdown and a close button (AdOverlay). Closing a rewarded ad before its countdown
// ends pays nothing. While a rewarded video is up the game behind it is paused, as an
// app covered by the ad's own screen is on the phone (a revive offer's countdown waits
// for the video); interstitials leave the game running.
//
// Settings (Set): fill 0..1, init ok|never, initlatency S, loadlatency S,
// loaderror none|nofill|network|internal|invalid, showerror on|off, video S,
// reward N, pause on|off, seed N. Offline (Device) makes loads fail with a network error.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/admob.h"
#include "engine/core/hook_handle.h"
#include "engine/core/random.h"
#include "engine/platform/callback_thread.h"

namespace engine {

class World;
class Device;
class AdOverlay;
class AdActivity;

class AdMobStandIn : public admob::MobileAds {
public:
  struct Settings {
    double fillRate = 1.0;
    bool initCompletes = true;
    double initSeconds = 0.5;
    double loadSeconds = 1.0;
    std::string loadError = "none";  // forced failure of every load
    bool showFails = false;
    double videoSeconds = 5.0;
    double rewardAmount = 10.0;
    bool pausesGame = true;
  };

  // Delivers due work from a LateFrame hook of the world.
  AdMobStandIn(World& world, Device* device, AdOverlay* overlay, AdActivity* activity);
  ~AdMobStandIn() override;

  void Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) override;
  std::shared_ptr<admob::BannerView> CreateBannerView(const std::string& adUnitId, admob::AdSize size,
                                                      admob::AdPosition position) override;
  std::shared_ptr<admob::InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
  std::shared_ptr<admob::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

  Settings settings;
  std::string Set(std::string_view key, std::string_view value);
  static std::string Check(std::string_view key, std::string_view value);
  CallbackThread& callbackThread() { return thread_; }

  // --- for the stand-in's ad objects -------------------------------------------------
  using Calls = std::vector<std::function<void()>>;
  // Runs `step` on the frame loop `seconds` of real time from now; the handler calls it
  // returns go to the network thread.
  void After(double seconds, std::function<Calls()> step);
  // Decides the outcome of a load now: empty when it fills, else the error.
  std::optional<admob::AdError> LoadOutcome();
  World& world() { return world_; }
  Device* device() { return device_; }
  AdOverlay* overlay() { return overlay_; }
  void Note(std::string_view kind, std::string_view what, std::string_view detail = {});
  // Pauses the game behind a rewarded video; Resume puts the time scale back.
  void PauseGame();
  void SetOnScreen(bool shown);  // what the activity record says is on screen
  void ResumeGame();

private:
  void Deliver();

  World& world_;
  Device* device_;
  AdOverlay* overlay_;
  AdActivity* activity_;
  Random random_{1};
  struct Step {
    double due;
    long long order;
    std::function<Calls()> step;
  };
  std::vector<Step> steps_;
  long long order_ = 0;
  double pausedScale_ = -1;  // time scale before a full-screen ad; -1: not paused
  HookHandle hook_;
  CallbackThread thread_;  // last: joined first
};

}  // namespace engine
