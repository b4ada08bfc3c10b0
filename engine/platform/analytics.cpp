/*
 * Stamps each named event with the clock's two readings and appends it to an in-memory list.
 */
#include "engine/platform/analytics.h"

#include <algorithm>

namespace engine {

void LocalAnalytics::CustomEvent(std::string_view name) {
  auto [game, real] = time_ ? time_() : std::pair<double, double>{0.0, 0.0};
  events_.push_back({std::string(name), game, real});
  // The reference points into the vector, so a listener must copy what it keeps.
  if (onEvent) onEvent(events_.back());
}

std::size_t LocalAnalytics::Count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(), [&](const RecordedEvent& e) { return e.name == name; }));
}

}  // namespace engine
