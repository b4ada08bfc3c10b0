#pragma once
// The device's calendar clock (for the daily reward). Reads the system clock plus an
// offset that a script can move forward; tests fix the base time instead.
#include <chrono>
#include <optional>

namespace engine {

class DeviceClock {
public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint Now() const { return (fixedBase_ ? *fixedBase_ : std::chrono::system_clock::now()) + offset_; }
  void Advance(std::chrono::seconds by) { offset_ += by; }
  // Freezes the clock at this time (tests, scripted runs); Advance still moves it.
  void FixAt(TimePoint base) { fixedBase_ = base; }

private:
  std::optional<TimePoint> fixedBase_;
  std::chrono::system_clock::duration offset_{0};
};

}  // namespace engine
