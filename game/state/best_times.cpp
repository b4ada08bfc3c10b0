/*
 * Keeps the fastest ride per level and vehicle as whole milliseconds in the settings store, and
 * turns seconds into display text or a medal. Recording reads the old best through the same key
 * before writing. The formatting and medal functions never touch the store.
 */
#include "game/state/best_times.h"

#include <cmath>
#include <cstdio>

#include "engine/store/settings_store.h"

namespace game {

namespace {
constexpr double kMaxSeconds = 2000000.0;  // fits an int of milliseconds
}

std::string BestTimeKey(int levelId, int vehicleId) {
  return std::string(kBestTimePrefix) + "L" + std::to_string(levelId) + ":V" + std::to_string(vehicleId);
}

std::optional<double> BestTime(const engine::SettingsStore& store, int levelId, int vehicleId) {
  const int ms = store.GetInt(BestTimeKey(levelId, vehicleId));
  if (ms <= 0) return std::nullopt;
  return ms / 1000.0;
}

bool RecordRideTime(engine::SettingsStore& store, int levelId, int vehicleId, double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds) return false;
  const int ms = static_cast<int>(std::lround(seconds * 1000.0));
  // A time under half a millisecond rounds to 0, which would read back as no best.
  if (ms <= 0) return false;
  const std::optional<double> best = BestTime(store, levelId, vehicleId);
  // Compared in whole milliseconds, so a tie is not rewritten.
  if (best && ms >= static_cast<int>(std::lround(*best * 1000.0))) return false;
  return store.SetInt(BestTimeKey(levelId, vehicleId), ms);
}

std::string FormatRideTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Rounding before splitting carries over: 59.996 gives 6000, shown as 1:00.00, not 0:60.00.
  const long long cs = std::llround(seconds * 100.0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", cs / 6000, (cs / 100) % 60, cs % 100);
  return buf;
}

std::string FormatTimeDifference(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  const long long cs = std::llround(std::fabs(seconds) * 100.0);
  char buf[48];
  // -0.004 rounds to zero hundredths and shows +0.00.
  std::snprintf(buf, sizeof buf, "%c%lld.%02lld", seconds < 0 && cs > 0 ? '-' : '+', cs / 100, cs % 100);
  return buf;
}

std::string MedalFor(const MedalTimes& medals, double seconds) {
  // The negated test also turns away NaN.
  if (!medals.any() || !(seconds > 0)) return "";
  if (seconds <= medals.gold) return "gold";
  if (seconds <= medals.silver) return "silver";
  if (seconds <= medals.bronze) return "bronze";
  return "";
}

}  // namespace game
