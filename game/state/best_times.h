#pragma once
// Best ride times per level and vehicle, kept in the settings store under keys of our
// own: "ride:best:L<levelId>:V<vehicleId>" (0-based ids), an integer of milliseconds.
// No key of the game's stored state holds a colon, so the prefix "ride:" cannot meet
// one. A value that is missing, not positive or not an integer reads as no best time.
#include <optional>
#include <string>

namespace engine {
class SettingsStore;
}

namespace game {

inline constexpr const char* kBestTimePrefix = "ride:best:";

std::string BestTimeKey(int levelId, int vehicleId);
// The stored best in seconds, or none.
std::optional<double> BestTime(const engine::SettingsStore& store, int levelId, int vehicleId);
// Stores `seconds` as the new best when there is none or it is faster (by at least a
// millisecond); returns whether it was written.
bool RecordRideTime(engine::SettingsStore& store, int levelId, int vehicleId, double seconds);
// "0:21.53": minutes, seconds and hundredths.
std::string FormatRideTime(double seconds);
// "-0.40" / "+1.25": a run against a best (negative is faster).
std::string FormatTimeDifference(double seconds);

// The three target times of a level, gold fastest; a level without them has none.
struct MedalTimes {
  double gold = 0, silver = 0, bronze = 0;
  bool any() const { return bronze > 0; }
};
// "gold", "silver", "bronze" or "" for a time against the targets.
std::string MedalFor(const MedalTimes& medals, double seconds);

}  // namespace game
