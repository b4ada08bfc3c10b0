#pragma once
// The AdMob network as the game uses it: start-up with a completion callback, banner
// views, interstitials and rewarded ads. Every handler may be called on the network's
// own thread, not on the frame loop; handlers are set on the frame loop before the
// ad is loaded and never changed afterwards. Ad objects are created by the network
// and owned by the caller; a dropped ad calls nothing any more.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine::admob {

// Anchor of a banner on the screen; stored as these integers.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// Size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }
  static constexpr AdSize MediumRectangle() { return {300, 250}; }
};

// A request to load an ad: no keywords, extras or targeting.
struct AdRequest {};

struct AdError {
  int code = 0;
  std::string domain;
  std::string message;
  std::string ToString() const;  // "Code: 3, Domain: ..., Message: ..."
};

// Money an impression earned; value in micros of the currency unit.
struct AdValue {
  std::string currencyCode;
  std::int64_t value = 0;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// Adapter name -> ready.
struct InitializationStatus {
  std::map<std::string, bool> adapters;
};

class BannerView {
public:
  virtual ~BannerView() = default;
  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void()> OnAdOpening;  // the user opened the ad
  std::function<void()> OnAdClosed;   // the user came back from it
  std::function<void(const AdValue&)> OnAdPaid;

  // Loads an ad; a view shows itself when its ad loads unless it has been hidden.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetPosition(AdPosition position) = 0;
  virtual void Destroy() = 0;
};

class InterstitialAd {
public:
  virtual ~InterstitialAd() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const AdError&)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdClosed;
  std::function<void(const AdError&)> OnAdFailedToShow;
  std::function<void(const AdValue&)> OnPaidEvent;

  virtual void LoadAd(const AdRequest& request) = 0;
  // Set by the network when a load completes; cleared when the ad is shown.
  bool IsLoaded() const { return loaded_.load(); }
  virtual void Show() = 0;
  virtual void Destroy() = 0;

protected:
  std::atomic<bool> loaded_{false};
};

class RewardedAd {
public:
  virtual ~RewardedAd() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const AdError&)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void(const AdError&)> OnAdFailedToShow;
  std::function<void()> OnAdClosed;
  std::function<void(const Reward&)> OnUserEarnedReward;
  std::function<void(const AdValue&)> OnPaidEvent;

  virtual void LoadAd(const AdRequest& request) = 0;
  bool IsLoaded() const { return loaded_.load(); }
  virtual void Show() = 0;

protected:
  std::atomic<bool> loaded_{false};
};

class MobileAds {
public:
  virtual ~MobileAds() = default;
  // Starts the network; onComplete runs once, on the network's thread, when it is ready.
  virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

}  // namespace engine::admob
