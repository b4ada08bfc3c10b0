/*
 * Supplies event names as constants where the text is fixed and as functions returning a new
 * string where a level or car number belongs in it. Nothing is sent from here, and apart from
 * WatchVideoForCar no function checks its argument. Callers must mind the base of the number:
 * parameters named n count levels from 1, while NextMission and WatchVideoForCar take an index
 * from 0.
 */
#pragma once
// Every analytics event name the game sends, in one place. Names are plain; level
// names append the level number (levelId + 1) in decimal with no separator.
#include <string>

namespace game::events {

inline constexpr const char* GameStarted = "GameStarted";
inline constexpr const char* PrivacyPolicyClicked = "PrivacyPolicyClicked";
inline constexpr const char* PrivacyPolicyAccept = "PrivacyPolicyAccept";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* Settings = "Settings";
inline constexpr const char* Exit = "Exit";
inline constexpr const char* ExitNo = "ExitNo";
inline constexpr const char* ExitYes = "ExitYes";
inline constexpr const char* RateUs = "RateUs";
// The text contains a space that the identifier lacks, so it cannot be derived from the constant's
// name.
inline constexpr const char* PrivacyPolicyMenu = "PrivacyPolicy Menu";
inline constexpr const char* MoreGames = "MoreGames";
inline constexpr const char* ShopCoins = "ShopCoins";
inline constexpr const char* DailyRewardIcon = "DailyRewardIcon";
inline constexpr const char* DailyRewardClaim = "DailyRewardClaim";
inline constexpr const char* WatchVideoCoinsAdded = "WatchVideoCoinsAdded";
inline constexpr const char* Garagenext = "Garagenext";
inline constexpr const char* MenuFromCharacterSelectionGamePlay = "MenuFromCharacterSelectionGamePlay";
inline constexpr const char* DoubleRewardWatchVideo = "DoubleRewardWatchVideo";
inline constexpr const char* Revivewatchvideo = "Revivewatchvideo";

// The ordinals count cars from 1, so the car at index 1 is the "2nd". The first car has no event
// here.
inline constexpr const char* WatchVideoFor2ndCar = "WatchVideoFor2ndCar";
inline constexpr const char* WatchVideoFor3rdCar = "WatchVideoFor3rdCar";
inline constexpr const char* WatchVideoFor4thCar = "WatchVideoFor4thCar";
inline constexpr const char* WatchVideoFor5thCar = "WatchVideoFor5thCar";

// "WatchVideoFor2ndCar" .. "WatchVideoFor5thCar"; vehicle is the 0-based index 1..4.
inline std::string WatchVideoForCar(int vehicle) {
  static const char* const names[] = {WatchVideoFor2ndCar, WatchVideoFor3rdCar, WatchVideoFor4thCar,
                                      WatchVideoFor5thCar};
  // Index 1 reads names[0] and index 4 reads names[3]. Anything else, such as 0 or 5, gives an
  // empty string, which the caller has to expect.
  return vehicle >= 1 && vehicle <= 4 ? names[vehicle - 1] : std::string();
}

// LvlSelected(3) gives "Lvl3-Selected".
inline std::string LvlSelected(int n) { return "Lvl" + std::to_string(n) + "-Selected"; }
inline std::string LvlUnlockedWatchVideo(int n) { return "Lvl" + std::to_string(n) + "-UnlockedWatchVideo"; }
inline std::string PauseMission(int n) { return "PauseMission" + std::to_string(n); }
inline std::string ResumeMission(int n) { return "ResumeMission" + std::to_string(n); }
inline std::string RestartMission(int n) { return "RestartMission" + std::to_string(n); }
inline std::string MenuMission(int n) { return "MenuMission" + std::to_string(n); }
// i: the 0-based index of the level about to load, after the wrap past the last level.
inline std::string NextMission(int i) { return "NextMission" + std::to_string(i); }
// The level at index 2 completes as CompletedMission(3), and moving on to index 3 gives
// NextMission(3): the same digit, but two different levels.
inline std::string CompletedMission(int n) { return "CompletedMission" + std::to_string(n); }
inline std::string FailedMission(int n) { return "FailedMission" + std::to_string(n); }

}  // namespace game::events
