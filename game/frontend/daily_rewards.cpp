#include "game/frontend/daily_rewards.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device_clock.h"
#include "game/state/store_access.h"

namespace game {

namespace {
constexpr const char* kTimeKey = "LastRewardTime";
constexpr const char* kDayKey = "LastReward";
}  // namespace

engine::CalendarTime DailyRewards::DeviceNow() const {
  if (auto* clock = world().service<engine::DeviceClock>()) return clock->Now();
  return std::chrono::system_clock::now();
}

void DailyRewards::OnStart() {
  if (timeServers.empty()) {
    now = DeviceNow();
    Report(true);
    return;
  }
  network_ = std::make_unique<engine::NetworkClock>();
  network_->Start(timeServers, attemptsPerServer, requestTimeout);
}

void DailyRewards::TickTime() {
  if (timeState_ == TimeState::Ready) now = DeviceNow() + networkOffset_;
}

void DailyRewards::OnFrame() {
  TickTime();
  if (!network_) return;
  auto result = network_->Poll();
  if (!result) return;
  network_.reset();
  for (const auto& f : result->failures)
    engine::log::Error("Error Loading Cloud Clock: " + engine::log::Value(f.server) + " Error:" + f.error);
  if (!result->time) {
    Report(false);
    return;
  }
  networkOffset_ = *result->time - DeviceNow();
  now = *result->time;
  Report(true);
}

void DailyRewards::Report(bool ok) {
  // The state must change first: CheckRewards offers nothing unless it is Ready.
  timeState_ = ok ? TimeState::Ready : TimeState::Failed;
  if (ok) CheckRewards();
  if (onTimeReady) onTimeReady(ok);
}

void DailyRewards::CheckRewards() {
  engine::SettingsStore& store = Store(world());
  std::string text = store.GetString(kTimeKey);
  lastReward = store.GetInt(kDayKey);
  int cycle = static_cast<int>(rewards.size());
  if (timeState_ != TimeState::Ready) {
    availableReward = 0;  // nothing can be claimed before the time is known
    return;
  }
  if (text.empty()) {
    availableReward = 1;
    unreadableTime_.clear();
    return;
  }
  long long days = 0;
  if (auto parsed = engine::ParseRoundTripTime(text)) {
    unreadableTime_.clear();
    lastRewardTime = *parsed;
    // A time before the last claim (the device clock set back) opens nothing: counting
    // it as days passed would pay a reward for every turn of the clock.
    double hours = std::chrono::duration<double, std::ratio<3600>>(now - lastRewardTime).count();
    days = hours < 0 ? 0 : static_cast<long long>(std::floor(hours / 24.0));
  } else {
    // An unreadable claim time must neither stop the rewards for good nor hand out the
    // whole cycle again: it counts as a claim one day ago, so the next day of the cycle
    // opens and its claim writes a good time. The text stays in the store until then.
    if (unreadableTime_ != text)
      engine::log::Error(std::string(kTimeKey) + " holds '" + engine::log::Value(text) +
                         "', which is not a time; the last claim counts as one day ago");
    unreadableTime_ = text;
    lastRewardTime = now - std::chrono::hours(24);
    days = 1;
  }
  if (days == 0) {
    availableReward = 0;
  } else if (days == 1) {
    if (lastReward >= cycle) {
      availableReward = 1;
      lastReward = 0;
    } else {
      availableReward = lastReward + 1;
    }
  } else if (resetPrize) {
    availableReward = 1;
    lastReward = 0;
  }
}

void DailyRewards::ClaimPrize() {
  if (availableReward < 1) {
    engine::log::Warning("Error! The player is trying to claim the same reward twice.");
    return;
  }
  int day = availableReward;
  engine::SettingsStore& store = Store(world());
  {
    // The payment (made by the subscribers) and the claim are stored together: a kill
    // between them neither pays nor claims the day.
    engine::SettingsStore::Batch claim(store);
    auto subscribers = claimSubscribers_;
    for (auto& [id, fn] : subscribers)
      if (fn) fn(day);
    store.SetInt(kDayKey, day);
    store.SetString(kTimeKey, engine::FormatRoundTripTime(now));
  }
  CheckRewards();
}

std::chrono::system_clock::duration DailyRewards::GetTimeDifference() const {
  // 18 h after a claim this is 6 h, after 30 h it is minus 6 h.
  return lastRewardTime + std::chrono::hours(24) - now;
}

const Reward* DailyRewards::GetReward(int day) const {
  if (day < 1 || day > static_cast<int>(rewards.size())) return nullptr;
  return &rewards[static_cast<std::size_t>(day - 1)];
}

int DailyRewards::SubscribeClaim(std::function<void(int)> onClaim) {
  // Ids start at 1, so 0 can stand for no subscription.
  int id = nextSubscriber_++;
  claimSubscribers_.emplace_back(id, std::move(onClaim));
  return id;
}

void DailyRewards::UnsubscribeClaim(int id) {
  std::erase_if(claimSubscribers_, [id](const auto& s) { return s.first == id; });
}

void DailyRewards::Inspect(nlohmann::json& out) const {
  out["availableReward"] = availableReward;
  out["lastReward"] = lastReward;
  out["resetPrize"] = resetPrize;
  out["now"] = engine::FormatRoundTripTime(now);
  out["clock"] = timeServers.empty() ? "device" : "network";
  out["time"] = timeState_ == TimeState::Ready ? "ready" : timeState_ == TimeState::Failed ? "failed" : "waiting";
}

}  // namespace game
