#pragma once
// The engine's analytics service: custom events by name, no parameters. The desktop
// build has no remote service; LocalAnalytics records each event with its time so a
// run can be counted and inspected afterwards. It keeps the last kKeptEvents events
// (a long session would otherwise grow by every event it sends) and counts every event
// by name for the whole run.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class AnalyticsService {
public:
  virtual ~AnalyticsService() = default;
  virtual void CustomEvent(std::string_view name) = 0;
};

struct RecordedEvent {
  std::string name;
  double gameTime;  // game seconds when sent
  double realTime;  // real seconds when sent
};

class LocalAnalytics : public AnalyticsService {
public:
  // The clock supplies (game, real) seconds; by default both read 0.
  using TimeSource = std::function<std::pair<double, double>()>;
  explicit LocalAnalytics(TimeSource time = nullptr) : time_(std::move(time)) {}

  static constexpr std::size_t kKeptEvents = 512;

  void CustomEvent(std::string_view name) override;
  // The last kKeptEvents events, oldest first.
  const std::deque<RecordedEvent>& events() const { return events_; }
  // Events sent under this name since the start (or the last Clear), kept or not.
  std::size_t Count(std::string_view name) const;
  // Events sent since the start (or the last Clear) that are no longer kept.
  std::size_t dropped() const { return dropped_; }
  void Clear() {
    events_.clear();
    counts_.clear();
    dropped_ = 0;
  }
  // Called for every event as it is recorded (the scenario trace).
  std::function<void(const RecordedEvent&)> onEvent;

private:
  TimeSource time_;
  std::deque<RecordedEvent> events_;
  std::map<std::string, std::size_t, std::less<>> counts_;
  std::size_t dropped_ = 0;
};

}  // namespace engine
