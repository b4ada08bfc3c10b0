#pragma once
// The Pulse Ads network as the game uses it: start-up with a game id and a listener,
// loading and showing placements. Listeners are called on the frame loop, later than
// the call that caused them; a listener that has gone away is not called.
#include <memory>
#include <string>

namespace engine::pulse {

enum class InitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class LoadError { Unknown, Initialize, Internal, InvalidArgument, NoFill, Timeout };
enum class ShowError { Unknown, NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
                       AlreadyShowing, InternalError };
// How a show ended; the integers are the network's own.
enum class ShowCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };

const char* Name(InitializationError e);
const char* Name(LoadError e);
const char* Name(ShowError e);
const char* Name(ShowCompletionState s);

class InitializationListener {
public:
  virtual ~InitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
public:
  virtual ~LoadListener() = default;
  virtual void OnPulseAdsAdLoaded(const std::string& placementId) = 0;
  virtual void OnPulseAdsFailedToLoad(const std::string& placementId, LoadError error, const std::string& message) = 0;
};

class ShowListener {
public:
  virtual ~ShowListener() = default;
  virtual void OnPulseAdsShowFailure(const std::string& placementId, ShowError error, const std::string& message) = 0;
  virtual void OnPulseAdsShowStart(const std::string& placementId) = 0;
  virtual void OnPulseAdsShowClick(const std::string& placementId) = 0;
  virtual void OnPulseAdsShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

class PulseAds {
public:
  virtual ~PulseAds() = default;
  virtual void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<InitializationListener> listener) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void Load(const std::string& placementId, std::weak_ptr<LoadListener> listener) = 0;
  virtual void Show(const std::string& placementId, std::weak_ptr<ShowListener> listener) = 0;
};

}  // namespace engine::pulse
