/*
 * Plays out start-up, loads and shows as timed steps: After queues them and Deliver, hooked into
 * LateFrame, runs those that are due. Initialize and Load settle their result when their step
 * runs, while Show settles it at once and queues only the reports. The set ready_ links the two
 * halves: a successful load puts a placement in and an accepted show takes it out. Listeners are
 * held weakly and locked just before the call, so state changes happen whether or not a listener
 * is still there.
 */
#include "engine/ads/pulse_ads_stand_in.h"

#include <algorithm>

#include "engine/ads/ad_activity.h"
#include "engine/ads/ad_overlay.h"
#include "engine/ads/stand_in_settings.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"

namespace engine {

namespace pulse {

const char* Name(InitializationError e) {
  switch (e) {
    case InitializationError::Unknown: return "UNKNOWN";
    case InitializationError::InternalError: return "INTERNAL_ERROR";
    case InitializationError::InvalidArgument: return "INVALID_ARGUMENT";
    case InitializationError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
  }
  return "UNKNOWN";
}

const char* Name(LoadError e) {
  switch (e) {
    case LoadError::Unknown: return "UNKNOWN";
    case LoadError::Initialize: return "INITIALIZE_FAILED";
    case LoadError::Internal: return "INTERNAL_ERROR";
    case LoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case LoadError::NoFill: return "NO_FILL";
    case LoadError::Timeout: return "TIMEOUT";
  }
  return "UNKNOWN";
}

const char* Name(ShowError e) {
  switch (e) {
    case ShowError::Unknown: return "UNKNOWN";
    case ShowError::NotInitialized: return "NOT_INITIALIZED";
    case ShowError::NotReady: return "NOT_READY";
    case ShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case ShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case ShowError::NoConnection: return "NO_CONNECTION";
    case ShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case ShowError::InternalError: return "INTERNAL_ERROR";
  }
  return "UNKNOWN";
}

const char* Name(ShowCompletionState s) {
  switch (s) {
    case ShowCompletionState::Skipped: return "SKIPPED";
    case ShowCompletionState::Completed: return "COMPLETED";
    case ShowCompletionState::Unknown: return "UNKNOWN";
  }
  // Reached only by a value outside the enumerators, such as 3 cast to the enum.
  return "UNKNOWN";
}

}  // namespace pulse

using namespace pulse;

PulseAdsStandIn::PulseAdsStandIn(World& world, Device* device, AdOverlay* overlay, AdActivity* activity)
    : world_(world), device_(device), overlay_(overlay), activity_(activity) {
  hook_ = world.AddHook(Phase::LateFrame, HookOrder::PulseAds, [this](double) { Deliver(); });
}

void PulseAdsStandIn::Initialize(const std::string& gameId, bool testMode,
                                 std::weak_ptr<InitializationListener> listener) {
  // A repeated call returns before its listener is captured, so that listener hears nothing. After
  // a failure both flags are false again and a new attempt is accepted.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
  Note("network", "initialize", gameId + (testMode ? " (test mode)" : ""));
  // The delay is fixed here, but whether start-up succeeds is read from the settings when the step
  // runs, so a change made during the wait still counts.
  After(settings.initSeconds, [this, listener] {
    initializing_ = false;
    bool ok = settings.initSucceeds && !gameId_.empty();
    if (ok) {
      initialized_ = true;
      Note("network", "ready");
    } else {
      Note("network", "initialization failed");
    }
    // The flags are already updated here, so a listener sees the final IsInitialized value and may
    // call Load or Initialize from its callback.
    auto l = listener.lock();
    if (!l) return;
    if (ok) l->OnInitializationComplete();
    else if (gameId_.empty()) l->OnInitializationFailed(InitializationError::InvalidArgument, "Game id is empty.");
    else l->OnInitializationFailed(InitializationError::InternalError, "Initialization failed.");
  });
}

void PulseAdsStandIn::Load(const std::string& placementId, std::weak_ptr<LoadListener> listener) {
  Note("placement", "request", placementId);
  After(settings.loadSeconds, [this, placementId, listener] {
    std::optional<std::pair<LoadError, std::string>> error;
    // The first matching cause wins, and all are tested when the delay ends rather than when Load
    // was called. With the default delays, a Load made right after Initialize passes this test:
    // start-up finishes at 0.5 s and the load at 1 s. A random number is drawn only when no
    // earlier cause applies and the fill rate is below 1, so other outcomes leave the seeded
    // sequence where it was.
    if (!initialized_) error = {{LoadError::Initialize, "The network is not initialized."}};
    else if (device_ && !device_->online()) error = {{LoadError::Timeout, "No connection."}};
    else if (settings.loadError == "internal") error = {{LoadError::Internal, "Internal error."}};
    else if (settings.loadError == "timeout") error = {{LoadError::Timeout, "The request timed out."}};
    else if (settings.loadError == "nofill" || (settings.fillRate < 1.0 && random_.Value() >= settings.fillRate))
      error = {{LoadError::NoFill, "No fill."}};
    if (error) Note("placement", "load failed", placementId + ": " + Name(error->first));
    else {
      // A set holds a placement once, so two loads without a show between them still allow one
      // show.
      ready_.insert(placementId);
      Note("placement", "loaded", placementId);
    }
    auto l = listener.lock();
    if (!l) return;
    if (error) l->OnPulseAdsFailedToLoad(placementId, error->first, error->second);
    else l->OnPulseAdsAdLoaded(placementId);
  });
}

void PulseAdsStandIn::Show(const std::string& placementId, std::weak_ptr<ShowListener> listener) {
  // The order decides what is reported: a placement that was not loaded gives NotReady even when
  // the device is offline. A refused show leaves ready_ alone, so the placement can be shown later
  // without another load.
  std::optional<std::pair<ShowError, std::string>> error;
  if (!initialized_) error = {{ShowError::NotInitialized, "The network is not initialized."}};
  else if (!ready_.count(placementId)) error = {{ShowError::NotReady, "The placement is not ready."}};
  else if (device_ && !device_->online()) error = {{ShowError::NoConnection, "No connection."}};
  else if (overlay_ && overlay_->fullScreenOpen()) error = {{ShowError::AlreadyShowing, "An ad is already showing."}};
  else if (settings.showFails) error = {{ShowError::VideoPlayerError, "The video could not be played."}};
  if (error) {
    Note("placement", "show failed", placementId + ": " + Name(error->first));
    // Even with no delay the step waits for the next Deliver, so the caller returns from Show
    // before its listener is told. The error is captured by value because the local one is gone by
    // then.
    After(0, [placementId, listener, e = *error] {
      if (auto l = listener.lock()) l->OnPulseAdsShowFailure(placementId, e.first, e.second);
    });
    return;
  }
  // Used up as the ad opens, not as it closes: skipping the ad also costs the load.
  ready_.erase(placementId);
  Note("placement", "show", placementId);
  if (activity_) activity_->onScreen = "pulse";
  After(0, [placementId, listener] {
    if (auto l = listener.lock()) l->OnPulseAdsShowStart(placementId);
  });
  // Runs when the ad ends, and reads the completion setting then. Under "unknown" the listener
  // gets Unknown in both cases, while the activity record still tells them apart: an early close
  // is noted as "skipped".
  auto complete = [this, placementId, listener](bool finished) {
    if (activity_) activity_->onScreen.clear();
    ShowCompletionState state = settings.unknownCompletion ? ShowCompletionState::Unknown
                                : finished                 ? ShowCompletionState::Completed
                                                           : ShowCompletionState::Skipped;
    Note("placement", finished ? "completed" : "skipped", placementId);
    After(0, [placementId, listener, state] {
      if (auto l = listener.lock()) l->OnPulseAdsShowComplete(placementId, state);
    });
  };
  // With nothing to draw on, the ad counts as watched to the end at once. Start and completion
  // then share one due time, and the lower order number keeps the start first.
  if (!overlay_) {
    complete(true);
    return;
  }
  AdOverlay::FullScreen ad;
  ad.title = "Pulse Ads test ad";
  ad.unit = "placement " + placementId;
  ad.seconds = settings.videoSeconds;
  ad.hint = "Closing before the end skips the ad";
  ad.onClose = complete;
  overlay_->OpenFullScreen(std::move(ad));
}

void PulseAdsStandIn::After(double seconds, std::function<void()> step) {
  steps_.push_back({world_.clock().realTime + seconds, order_++, std::move(step)});
}

void PulseAdsStandIn::Deliver() {
  // The small margin absorbs rounding in the clock: ten additions of 0.1 give 0.9999999999999999,
  // and a step due at 1.0 should still run in that frame.
  double now = world_.clock().realTime + 1e-9;
  // Steps not yet due move to the front and stay queued; the tail from split is taken out.
  auto split = std::stable_partition(steps_.begin(), steps_.end(), [&](const Step& s) { return s.due > now; });
  std::vector<Step> due(std::make_move_iterator(split), std::make_move_iterator(steps_.end()));
  steps_.erase(split, steps_.end());
  // Earlier due times run first, and equal ones in the order they were queued.
  std::sort(due.begin(), due.end(), [](const Step& a, const Step& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // The due steps have left steps_ by now, so a step or a listener it calls may use After without
  // disturbing this loop. What it adds waits for the next Deliver, even with a delay of 0.
  for (Step& s : due) s.step();
}

void PulseAdsStandIn::Note(std::string_view kind, std::string_view what, std::string_view detail) {
  if (activity_) activity_->Record("pulse", kind, what, detail);
}

std::string PulseAdsStandIn::Set(std::string_view key, std::string_view value) {
  // Checking first is what makes the dereferences below valid, since Number and OnOff return empty
  // for text they can't read. A refused value changes no setting.
  std::string err = Check(key, value);
  if (!err.empty()) return err;
  using namespace ad_settings;
  Settings& s = settings;
  if (key == "fill") s.fillRate = *Number(value);
  else if (key == "init") s.initSucceeds = value == "ok";
  else if (key == "initlatency") s.initSeconds = *Number(value);
  else if (key == "loadlatency") s.loadSeconds = *Number(value);
  else if (key == "loaderror") s.loadError = std::string(value);
  else if (key == "showerror") s.showFails = *OnOff(value);
  else if (key == "completion") s.unknownCompletion = value == "unknown";
  else if (key == "video") s.videoSeconds = *Number(value);
  else if (key == "seed") random_.Seed(static_cast<std::uint64_t>(*Number(value)));
  return "";
}

std::string PulseAdsStandIn::Check(std::string_view key, std::string_view value) {
  using namespace ad_settings;
  if (key == "fill") return NumberIn(key, value, 0, 1, nullptr);
  if (key == "init")
    return value == "ok" || value == "fail" ? "" : "init wants ok or fail, got '" + std::string(value) + "'";
  if (key == "initlatency" || key == "loadlatency" || key == "video") return NumberIn(key, value, 0, 3600, nullptr);
  if (key == "loaderror") {
    for (const char* k : {"none", "nofill", "internal", "timeout"})
      if (value == k) return "";
    return "loaderror wants none, nofill, internal or timeout, got '" + std::string(value) + "'";
  }
  if (key == "showerror") return Switch(key, value, nullptr);
  if (key == "completion")
    return value == "normal" || value == "unknown" ? ""
                                                   : "completion wants normal or unknown, got '" + std::string(value) + "'";
  // The lower bound of 0 keeps Set's cast to an unsigned integer valid; a fraction is cut off, so
  // 7.9 seeds with 7.
  if (key == "seed") return NumberIn(key, value, 0, 4e9, nullptr);
  return "unknown pulse setting '" + std::string(key) +
         "' (fill, init, initlatency, loadlatency, loaderror, showerror, completion, video, seed)";
}

}  // namespace engine
