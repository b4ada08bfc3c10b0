/*
 * Plays the AdMob network with made-up ads. An ad object does its work on the frame loop and
 * queues its answers with After; once a late frame, Deliver runs the steps that are due and hands
 * the handler calls they return to the network thread. Ad state is changed by the steps and
 * handlers are only called from that thread, as the interface announces. The ads share the
 * settings, the random source, the saved time scale and the overlay's single full-screen place.
 */
#include "engine/ads/admob_stand_in.h"

#include <algorithm>

#include "engine/ads/ad_activity.h"
#include "engine/ads/ad_overlay.h"
#include "engine/ads/stand_in_settings.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"

namespace engine {

using admob::AdError;
using Calls = AdMobStandIn::Calls;

namespace {

constexpr const char* kDomain = "com.google.android.gms.ads";

// Any kind not matched here, "nofill" among them, becomes code 3.
AdError ErrorFor(const std::string& kind) {
  if (kind == "internal") return {0, kDomain, "Internal error."};
  if (kind == "invalid") return {1, kDomain, "Invalid request."};
  if (kind == "network") return {2, kDomain, "Network error."};
  return {3, kDomain, "No fill."};
}

// Copies a handler (on the frame loop) into a call for the network thread.
template <class F, class... A>
void Add(Calls& calls, const F& handler, A... args) {
  // The call owns copies of the handler and its arguments, so running it later does not touch the
  // ad object. A handler that was not set adds no call.
  if (handler) calls.push_back([h = handler, args...] { h(args...); });
}

// The value is in micros, so 1500 stands for 0.0015 USD.
admob::AdValue PaidValue() { return {"USD", 1500}; }

// Has to be owned by a shared_ptr, as CreateBannerView arranges, because queued steps watch it
// through weak_from_this. What is on screen follows from the loaded, hidden and destroyed flags,
// combined in Refresh.
class StandInBanner : public admob::BannerView, public std::enable_shared_from_this<StandInBanner> {
public:
  StandInBanner(AdMobStandIn& net, std::string unit, admob::AdSize size, admob::AdPosition pos)
      : net_(net), unit_(std::move(unit)) {
    if (AdOverlay* o = net_.overlay()) {
      std::string title = size.height >= 250 ? "AdMob test ad: medium rectangle" : "AdMob test ad: banner";
      // The placeholder is made at once but stays inactive until Refresh shows it. Overlay ids
      // start at 1, which leaves 0 to mean no placeholder.
      overlayId_ = o->AddBanner(title, size.width, size.height, static_cast<int>(pos), [this] { Tapped(); });
    }
  }
  // The overlay's tap callback holds a bare this, so the placeholder must go before the object
  // does.
  ~StandInBanner() override { Destroy(); }

  void LoadAd(const admob::AdRequest&) override {
    if (destroyed_) return;
    net_.Note("banner", "request", unit_);
    // A weak pointer, so a pending load does not keep a dropped banner alive; the step looks at
    // members only after checking it.
    std::weak_ptr<StandInBanner> self = weak_from_this();
    net_.After(net_.settings.loadSeconds, [self, this]() -> Calls {
      if (self.expired() || destroyed_) return {};
      Calls calls;
      // The outcome is settled when the step runs, not at the request: a device that goes offline
      // during the delay fails the load. A failure leaves loaded_ alone, so an ad from an earlier
      // load stays up.
      if (auto error = net_.LoadOutcome()) {
        net_.Note("banner", "load failed", error->ToString());
        Add(calls, OnBannerAdLoadFailed, *error);
        return calls;
      }
      loaded_ = true;
      net_.Note("banner", "loaded", unit_);
      Add(calls, OnBannerAdLoaded);
      Refresh();
      // Uses the flag Refresh has just set: an ad that loads into a hidden banner reports no
      // payment.
      if (visible_) Add(calls, OnAdPaid, PaidValue());
      return calls;
    });
  }
  void Show() override {
    hidden_ = false;
    Refresh();
  }
  // Keeps loaded_, so a later Show brings the ad back without another request. Hiding before the
  // load ends also holds.
  void Hide() override {
    hidden_ = true;
    Refresh();
  }
  void SetPosition(admob::AdPosition position) override {
    if (AdOverlay* o = net_.overlay(); o && overlayId_) o->SetBannerAnchor(overlayId_, static_cast<int>(position));
  }
  void Destroy() override {
    // Runs for an explicit call and again from the destructor; the second time has nothing left to
    // do.
    if (destroyed_) return;
    destroyed_ = true;
    if (AdOverlay* o = net_.overlay(); o && overlayId_) o->RemoveBanner(overlayId_);
    overlayId_ = 0;
  }

private:
  void Refresh() {
    visible_ = loaded_ && !hidden_ && !destroyed_;
    if (AdOverlay* o = net_.overlay(); o && overlayId_) o->SetBannerVisible(overlayId_, visible_);
  }
  void Tapped() {
    if (!visible_) return;
    net_.Note("banner", "opened", unit_);
    std::weak_ptr<StandInBanner> self = weak_from_this();
    // A delay of 0 still means the next Deliver, so the handler is not called from within the tap.
    net_.After(0, [self, this]() -> Calls {
      if (self.expired()) return {};
      Calls c;
      Add(c, OnAdOpening);
      return c;
    });
    // The player comes back from the advertiser's page a moment later.
    net_.After(1.0, [self, this]() -> Calls {
      if (self.expired()) return {};
      Calls c;
      Add(c, OnAdClosed);
      return c;
    });
  }

  AdMobStandIn& net_;
  std::string unit_;
  int overlayId_ = 0;
  bool loaded_ = false, hidden_ = false, visible_ = false, destroyed_ = false;
};

// The load and show behaviour shared by interstitials and rewarded ads.
template <class Base>
class StandInFullScreen : public Base, public std::enable_shared_from_this<StandInFullScreen<Base>> {
public:
  // Decides at compile time which texts are used, whether the game is paused and whether there is
  // a reward.
  static constexpr bool kRewarded = std::is_same_v<Base, admob::RewardedAd>;

  StandInFullScreen(AdMobStandIn& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
  ~StandInFullScreen() override { destroyed_ = true; }

  void LoadAd(const admob::AdRequest&) override {
    if (destroyed_) return;
    net_.Note(Kind(), "request", unit_);
    auto self = this->weak_from_this();
    net_.After(net_.settings.loadSeconds, [self, this]() -> Calls {
      if (self.expired() || destroyed_) return {};
      Calls calls;
      if (auto error = net_.LoadOutcome()) {
        net_.Note(Kind(), "load failed", error->ToString());
        Add(calls, this->OnAdFailedToLoad, *error);
        return calls;
      }
      // Set before the OnAdLoaded call is handed over, so a handler that asks IsLoaded() finds it
      // true. The flag is atomic because handlers run on another thread.
      this->loaded_ = true;
      net_.Note(Kind(), "loaded", unit_);
      Add(calls, this->OnAdLoaded);
      return calls;
    });
  }

  // Checks readiness first, then the forced failure, then whether the overlay is taken. A refusal
  // is reported through OnAdFailedToShow and leaves loaded_ as it was, so a loaded ad can be tried
  // again.
  void Show() override {
    if (destroyed_) return;
    auto self = this->weak_from_this();
    AdOverlay* overlay = net_.overlay();
    std::optional<AdError> error;
    if (!this->loaded_) error = AdError{4, kDomain, "The ad is not ready."};
    else if (net_.settings.showFails) error = AdError{0, kDomain, "Internal error while showing the ad."};
    else if (overlay && overlay->fullScreenOpen()) error = AdError{3, kDomain, "Another ad is already showing."};
    if (error) {
      net_.Note(Kind(), "show failed", error->ToString());
      // The error is copied into the step, since the local one is gone by the time the step runs.
      net_.After(0, [self, this, e = *error]() -> Calls {
        if (self.expired()) return {};
        Calls c;
        Add(c, this->OnAdFailedToShow, e);
        return c;
      });
      return;
    }
    this->loaded_ = false;  // an ad is shown once
    // The network holds an ad on screen until it closes, whoever else lets it go.
    auto keep = this->shared_from_this();
    net_.Note(Kind(), "show", unit_);
    net_.SetOnScreen(true);
    if (kRewarded) net_.PauseGame();
    net_.After(0, [self, this]() -> Calls {
      if (self.expired()) return {};
      Calls c;
      Add(c, this->OnAdOpening);
      Add(c, this->OnPaidEvent, PaidValue());
      return c;
    });
    if (!overlay) return;
    AdOverlay::FullScreen ad;
    ad.title = kRewarded ? "AdMob test ad: rewarded video" : "AdMob test ad: interstitial";
    ad.unit = unit_;
    ad.seconds = net_.settings.videoSeconds;
    ad.doneText = kRewarded ? "Reward earned" : "Ad finished";
    ad.hint = kRewarded ? "Watch to the end for the reward; closing early pays nothing" : "Test interstitial";
    // OnUserEarnedReward exists only in RewardedAd, so this block must not be compiled for
    // interstitials.
    if constexpr (kRewarded) {
      // The reward is tied to the countdown's end, not to closing, so its step is queued ahead of
      // the one for OnAdClosed. The overlay owns keep through these callbacks and lets it go when
      // CloseFullScreen clears its ad.
      ad.onCountdownEnd = [this, keep] {
        net_.Note(Kind(), "reward", unit_);
        net_.After(0, [keep, this]() -> Calls {
          Calls c;
          Add(c, this->OnUserEarnedReward, admob::Reward{"coins", net_.settings.rewardAmount});
          return c;
        });
      };
    }
    ad.onClose = [this, keep](bool finished) {
      net_.SetOnScreen(false);
      // Called for both kinds; it does nothing when the game was not paused by an ad.
      net_.ResumeGame();
      net_.Note(Kind(), finished ? "closed" : "closed early", unit_);
      net_.After(0, [keep, this]() -> Calls {
        Calls c;
        Add(c, this->OnAdClosed);
        return c;
      });
    };
    overlay->OpenFullScreen(std::move(ad));
  }

  // Blocks later loads and shows and silences a pending load. An ad already on screen stays until
  // the overlay closes it.
  void DestroyAd() { destroyed_ = true; }

private:
  static const char* Kind() { return kRewarded ? "rewarded" : "interstitial"; }
  AdMobStandIn& net_;
  std::string unit_;
  bool destroyed_ = false;
};

// Destroy is part of the interstitial interface only, so rewarded ads use the template as it is.
class StandInInterstitial : public StandInFullScreen<admob::InterstitialAd> {
public:
  using StandInFullScreen::StandInFullScreen;
  void Destroy() override { DestroyAd(); }
};

using StandInRewarded = StandInFullScreen<admob::RewardedAd>;

}  // namespace

std::string admob::AdError::ToString() const {
  return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

// The three pointers may be null: without a device the network counts as online, without an
// overlay no ad is drawn, and without an activity record nothing is noted.
AdMobStandIn::AdMobStandIn(World& world, Device* device, AdOverlay* overlay, AdActivity* activity)
    : world_(world), device_(device), overlay_(overlay), activity_(activity) {
  hook_ = world.AddHook(Phase::LateFrame, HookOrder::AdMob, [this](double) { Deliver(); });
}

AdMobStandIn::~AdMobStandIn() = default;

void AdMobStandIn::Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) {
  Note("network", "initialize");
  // With this setting off the callback is dropped, which plays a network that never becomes ready.
  if (!settings.initCompletes) return;
  After(settings.initSeconds, [this, cb = std::move(onComplete)]() -> Calls {
    Note("network", "ready");
    if (!cb) return {};
    admob::InitializationStatus status;
    status.adapters["com.google.android.gms.ads.MobileAds"] = true;
    return {[cb, status] { cb(status); }};
  });
}

std::shared_ptr<admob::BannerView> AdMobStandIn::CreateBannerView(const std::string& adUnitId, admob::AdSize size,
                                                                  admob::AdPosition position) {
  return std::make_shared<StandInBanner>(*this, adUnitId, size, position);
}

std::shared_ptr<admob::InterstitialAd> AdMobStandIn::CreateInterstitialAd(const std::string& adUnitId) {
  return std::make_shared<StandInInterstitial>(*this, adUnitId);
}

std::shared_ptr<admob::RewardedAd> AdMobStandIn::CreateRewardedAd(const std::string& adUnitId) {
  return std::make_shared<StandInRewarded>(*this, adUnitId);
}

void AdMobStandIn::After(double seconds, std::function<Calls()> step) {
  // Due times are in real time, so answers arrive even while the game is paused: a 1.5 s delay
  // asked for at 10 s is due at 11.5 s. order_ keeps steps with equal due times in the order they
  // were queued.
  steps_.push_back({world_.clock().realTime + seconds, order_++, std::move(step)});
}

// Being offline wins over a configured error, and that over the fill rate. With a rate of 0.7 a
// draw of 0.8 gives no fill and 0.6 gives an ad. At a rate of 1 no number is drawn, so the random
// sequence does not advance.
std::optional<AdError> AdMobStandIn::LoadOutcome() {
  if (device_ && !device_->online()) return ErrorFor("network");
  if (settings.loadError != "none") return ErrorFor(settings.loadError);
  if (settings.fillRate < 1.0 && random_.Value() >= settings.fillRate) return ErrorFor("nofill");
  return std::nullopt;
}

void AdMobStandIn::Note(std::string_view kind, std::string_view what, std::string_view detail) {
  if (activity_) activity_->Record("admob", kind, what, detail);
}

void AdMobStandIn::PauseGame() {
  // A negative pausedScale_ means not paused. Without that test a second pause would save 0 as the
  // scale to return to.
  if (!settings.pausesGame || pausedScale_ >= 0) return;
  pausedScale_ = world_.timeScale();
  world_.SetTimeScale(0);
}

void AdMobStandIn::SetOnScreen(bool shown) {
  if (activity_) activity_->onScreen = shown ? "admob" : "";
}

void AdMobStandIn::ResumeGame() {
  if (pausedScale_ < 0) return;
  // Returns to the scale saved at the pause, so a game that ran at 0.5 goes on at 0.5.
  world_.SetTimeScale(pausedScale_);
  pausedScale_ = -1;
}

void AdMobStandIn::Deliver() {
  double now = world_.clock().realTime + 1e-9;
  std::vector<Step> due;
  // Steps still waiting move to the front in their old order; the due ones end up behind split and
  // are taken out before any runs. A step that calls After can then grow steps_ without disturbing
  // the loop below.
  auto split = std::stable_partition(steps_.begin(), steps_.end(), [&](const Step& s) { return s.due > now; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(steps_.end()));
  steps_.erase(split, steps_.end());
  // One long frame can make several steps due; they run by due time, so one due at 1.9 s comes
  // before one due at 2.0 s even if it was queued later.
  std::sort(due.begin(), due.end(), [](const Step& a, const Step& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  Calls calls;
  for (Step& s : due) {
    Calls more = s.step();
    for (auto& c : more) calls.push_back(std::move(c));
  }
  // The calls go over as one batch, in the order their steps ran.
  thread_.Run(std::move(calls));
}

std::string AdMobStandIn::Set(std::string_view key, std::string_view value) {
  // Everything is checked before anything changes; the dereferenced results below rely on bad
  // values having been turned away here.
  std::string err = Check(key, value);
  if (!err.empty()) return err;
  using namespace ad_settings;
  Settings& s = settings;
  // Steps already queued keep their due times, so a new latency counts from the next request,
  // while the fill rate and load error also apply to loads still pending.
  if (key == "fill") s.fillRate = *Number(value);
  else if (key == "init") s.initCompletes = value == "ok";
  else if (key == "initlatency") s.initSeconds = *Number(value);
  else if (key == "loadlatency") s.loadSeconds = *Number(value);
  else if (key == "loaderror") s.loadError = std::string(value);
  else if (key == "showerror") s.showFails = *OnOff(value);
  else if (key == "video") s.videoSeconds = *Number(value);
  else if (key == "reward") s.rewardAmount = *Number(value);
  else if (key == "pause") s.pausesGame = *OnOff(value);
  else if (key == "seed") random_.Seed(static_cast<std::uint64_t>(*Number(value)));
  return "";
}

// Returns an empty string for an acceptable setting and a message otherwise, and changes nothing
// itself.
std::string AdMobStandIn::Check(std::string_view key, std::string_view value) {
  using namespace ad_settings;
  if (key == "fill") return NumberIn(key, value, 0, 1, nullptr);
  if (key == "init")
    return value == "ok" || value == "never" ? "" : "init wants ok or never, got '" + std::string(value) + "'";
  if (key == "initlatency" || key == "loadlatency" || key == "video") return NumberIn(key, value, 0, 3600, nullptr);
  if (key == "loaderror") {
    for (const char* k : {"none", "nofill", "network", "internal", "invalid"})
      if (value == k) return "";
    return "loaderror wants none, nofill, network, internal or invalid, got '" + std::string(value) + "'";
  }
  if (key == "showerror" || key == "pause") return Switch(key, value, nullptr);
  if (key == "reward") return NumberIn(key, value, 0, 1e9, nullptr);
  // The bounds keep the value non-negative and within range for the cast to an unsigned integer in
  // Set.
  if (key == "seed") return NumberIn(key, value, 0, 4e9, nullptr);
  // A new key has to be added here, in the checks above and in Set; one accepted here but absent
  // from Set would be ignored without a message.
  return "unknown admob setting '" + std::string(key) +
         "' (fill, init, initlatency, loadlatency, loaderror, showerror, video, reward, pause, seed)";
}

}  // namespace engine
