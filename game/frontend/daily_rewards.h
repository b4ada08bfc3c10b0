#pragma once
// The daily reward's timer: from the stored time of the last claim it decides which day
// of the seven-day cycle can be claimed now (a day opens 24 h after the last claim and
// stays open until 48 h after it), claims it, and tells how long until the next one.
// The current time comes from the device clock or, when set, from network time
// servers asked in order with a bounded number of attempts each.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/platform/iso_time.h"
#include "engine/platform/network_time.h"
#include "engine/ui/ui_texture.h"

namespace game {

// One day's prize (scene content).
struct Reward {
  std::string unit;  // name shown for the prize
  int reward = 0;    // amount shown
  engine::UiSprite sprite;
};

// A script's choice of the timer's resetPrize for this world's menu scenes, in place of
// the settings file's (verb "dailyreward resetPrize on|off"); a world service.
struct DailyRewardChoice {
  std::optional<bool> resetPrize;
};

class DailyRewards : public engine::Component, public engine::Inspectable {
public:
  enum class TimeState { Waiting, Ready, Failed };

  std::vector<Reward> rewards;  // day 1 first; the cycle length
  engine::CalendarTime lastRewardTime{};
  int availableReward = 0;  // 1-based day claimable now; 0: none
  int lastReward = 0;       // last claimed day of this cycle; 0: none
  bool keepOpen = false;    // keep the window open when nothing waits
  bool resetPrize = true;   // a missed day starts the cycle again

  // The clock: the device clock unless servers are listed.
  std::vector<engine::TimeServer> timeServers;
  int attemptsPerServer = 3;
  std::chrono::milliseconds requestTimeout{4000};

  engine::CalendarTime now{};  // advanced every frame

  void OnStart() override;  // starts the clock
  void OnFrame() override;  // advances now, collects the network answer

  void CheckRewards();
  void ClaimPrize();
  // Time left until the next day opens; negative once it has.
  std::chrono::system_clock::duration GetTimeDifference() const;
  const Reward* GetReward(int day) const;  // 1-based; null when out of range

  // The claim notification: subscribers get the claimed day.
  int SubscribeClaim(std::function<void(int)> onClaim);
  void UnsubscribeClaim(int id);
  // Told once when the current time is known (true) or could not be had (false).
  std::function<void(bool ok)> onTimeReady;
  TimeState timeState() const { return timeState_; }
  // Brings `now` up to date (the window's countdown calls it first).
  void TickTime();

  std::string InspectName() const override { return "DailyRewards"; }
  void Inspect(nlohmann::json& out) const override;

private:
  engine::CalendarTime DeviceNow() const;
  void Report(bool ok);

  TimeState timeState_ = TimeState::Waiting;
  std::unique_ptr<engine::NetworkClock> network_;
  // Network time is kept as an offset from the device clock once known.
  std::chrono::system_clock::duration networkOffset_{0};
  std::vector<std::pair<int, std::function<void(int)>>> claimSubscribers_;
  int nextSubscriber_ = 1;
  std::string unreadableTime_;  // the stored text, when it could not be read
};

}  // namespace game
