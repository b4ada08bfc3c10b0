#pragma once
// The engine's analytics service: custom events by name, no parameters. The desktop
// build has no remote service; LocalAnalytics records every event with its time so a
// run can be counted and inspected afterwards.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

  void CustomEvent(std::string_view name) override;
  const std::vector<RecordedEvent>& events() const { return events_; }
  std::size_t Count(std::string_view name) const;
  void Clear() { events_.clear(); }
  // Called for every event as it is recorded (the scenario trace).
  std::function<void(const RecordedEvent&)> onEvent;

private:
  TimeSource time_;
  std::vector<RecordedEvent> events_;
};

}  // namespace engine
