#pragma once
// The mobile analytics SDK the game's second analytics sink talks to, and its desktop
// stand-in. The stand-in answers the dependency check after a delay on its callback
// thread, as the SDK's task library does, and records every event that would be sent.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/hook_handle.h"
#include "engine/platform/analytics.h"
#include "engine/platform/callback_thread.h"

namespace engine {

class World;

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

class FirebaseSdk {
public:
  virtual ~FirebaseSdk() = default;
  // Starts the dependency check. The continuation runs later on a worker thread with
  // the status, or with none when the check failed outright.
  virtual void CheckAndFixDependenciesAsync(std::function<void(std::optional<DependencyStatus>)> continuation) = 0;
  // Creates the default app if needed (any thread).
  virtual void GetDefaultApp() = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;  // any thread
  // Logs an event by name, no parameters (frame loop).
  virtual void LogEvent(std::string_view name) = 0;
};

class FirebaseStandIn : public FirebaseSdk {
public:
  struct Settings {
    DependencyStatus status = DependencyStatus::Available;
    bool checkFails = false;  // the check ends with no status at all
    double checkSeconds = 0.0;  // real seconds until the check completes
  };

  explicit FirebaseStandIn(LocalAnalytics::TimeSource time = nullptr) : sent_(std::move(time)) {}
  // Delivers due check results from the world's frame loop (a LateFrame hook).
  void Attach(World& world);

  void CheckAndFixDependenciesAsync(std::function<void(std::optional<DependencyStatus>)> continuation) override;
  void GetDefaultApp() override { appCreated_ = true; }
  void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled_ = enabled; }
  void LogEvent(std::string_view name) override;

  Settings settings;
  CallbackThread& callbackThread() { return thread_; }
  bool appCreated() const { return appCreated_; }
  bool collectionEnabled() const { return collectionEnabled_; }
  bool checkPending() const { return static_cast<bool>(pending_); }

  // What would have reached the analytics back end, in order (the last
  // LocalAnalytics::kKeptEvents of it; Count and dropped cover the whole run).
  const std::deque<RecordedEvent>& events() const { return sent_.events(); }
  std::size_t dropped() const { return sent_.dropped(); }
  std::size_t Count(std::string_view name) const { return sent_.Count(name); }
  void Clear() { sent_.Clear(); }

  // Settings by name: "status" available|disabled|invalid|missing|permission|updating|
  // updaterequired|other, "check" ok|fails, "latency" SECONDS.
  std::string Set(std::string_view key, std::string_view value);
  static std::string Check(std::string_view key, std::string_view value);

private:
  void Deliver(double realTime);

  LocalAnalytics sent_;
  std::atomic<bool> appCreated_{false};
  std::atomic<bool> collectionEnabled_{false};
  std::function<void(std::optional<DependencyStatus>)> pending_;
  double due_ = 0.0;
  bool dueSet_ = false;
  HookHandle hook_;
  CallbackThread thread_;  // last: joined before the rest goes
};

}  // namespace engine
