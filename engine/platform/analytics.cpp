/*
 * Stamps each custom event, stores it in a bounded queue and a per-name tally, then passes the
 * stored record to the listener.
 */
#include "engine/platform/analytics.h"

namespace engine {

void LocalAnalytics::CustomEvent(std::string_view name) {
  auto [game, real] = time_ ? time_() : std::pair<double, double>{0.0, 0.0};
  // Evicting before the push caps the queue at 512: event 513 pushes out the first, whose tally
  // stays.
  if (events_.size() >= kKeptEvents) {
    events_.pop_front();
    ++dropped_;
  }
  events_.push_back({std::string(name), game, real});
  if (auto it = counts_.find(name); it != counts_.end()) ++it->second;
  else counts_.emplace(std::string(name), 1);
  if (onEvent) onEvent(events_.back());
}

std::size_t LocalAnalytics::Count(std::string_view name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

}  // namespace engine
