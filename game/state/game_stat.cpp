/*
 * Claims the per-world instance, writes the default settings while the stored FirstTimeLoaded is
 * still 0, and passes each analytics event to the receivers the world has at that moment.
 */
#include "game/state/game_stat.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "game/state/event_sink.h"
#include "game/state/store_access.h"

namespace game {

engine::WorldInstance<GameStat> GameStat::instance;

void GameStat::OnCreate() {
  engine::ClaimInstance(instance, this);
  engine::SettingsStore& store = Store(world());
  if (store.GetInt("FirstTimeLoaded") != 0) return;
  // First launch of this install: the defaults, in this order.
  store.SetInt("FirstTimeLoaded", 1);
  store.SetFloat("MusicPrefs", 0.2f);
  store.SetFloat("SFXPrefs", 0.5f);
  store.SetInt("Quality", 1);
  store.SetInt(mode1Pref, 0);
  store.SetInt("Car001", 1);
  store.SetInt("Car002", 0);
  store.SetInt("Car003", 0);
  store.SetInt("CurrentCar", 0);
}

void GameStat::CustomEvent(std::string_view msg) {
  // Both services are looked up on each call and either may be absent; the log line is written
  // regardless.
  if (auto* analytics = world().service<engine::AnalyticsService>()) analytics->CustomEvent(msg);
  if (auto* sink = world().service<EventSink>()) sink->SendEvent(msg);
  engine::log::Info(msg);
}

}  // namespace game
