// What the game sends, checked against the catalogue: a script plays the front end
// (consent, daily reward, every menu button, the garage with a video, the level list) and
// level 1 (pause, restart, the revive video, the finish, the double reward, the next
// level, back to the menu); every event it sends is a catalogue name, or a name the
// scene gives a more-games button (sent through CPAnalytics).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/script.h"
#include "app/script_runner.h"
#include "game/ads/analytics_events.h"
#include "game/content/content_library.h"
#include "tests/game/game_fixture.h"

namespace {

// Builds the set of allowed names from the same constants and functions the game uses, for a game
// with this many levels. A set is enough, since only membership is asked and order does not
// matter.
std::set<std::string> CatalogueFor(int levels) {
  using namespace game::events;
  std::set<std::string> names = {GameStarted, PrivacyPolicyClicked, PrivacyPolicyAccept, MainMenu, Settings, Exit,
                                 ExitNo, ExitYes, RateUs, PrivacyPolicyMenu, MoreGames, ShopCoins, DailyRewardIcon,
                                 DailyRewardClaim, WatchVideoCoinsAdded, Garagenext,
                                 MenuFromCharacterSelectionGamePlay, DoubleRewardWatchVideo, Revivewatchvideo};
  // The argument is one less than the car in the name: 1 gives WatchVideoFor2ndCar and 4 gives
  // WatchVideoFor5thCar.
  for (int v = 1; v <= 4; ++v) names.insert(WatchVideoForCar(v));
  for (int n = 1; n <= levels; ++n)
    for (const std::string& name : {LvlSelected(n), LvlUnlockedWatchVideo(n), PauseMission(n), ResumeMission(n),
                                    RestartMission(n), MenuMission(n), CompletedMission(n), FailedMission(n)})
      names.insert(name);
  // Runs from 0 to levels - 1, unlike the level names above, which run from 1 to levels.
  // NextMission1, expected below after level 1, is therefore included only when there are at least
  // two levels.
  for (int i = 0; i < levels; ++i) names.insert(NextMission(i));
  return names;
}

// One continuous ride: a tap names its button by object path and relies on the screen the steps
// before it opened, so a step added or removed in the middle can upset those after it. After a
// level starts or restarts, two waits pass before the script pauses or drives. A key pressed down
// stays so until its own key up line, so the two must be kept in pairs.
const char* const kEveryScreen = R"(trace on
scene 0
wait 1
tap Canvas/Safe/Area/Privacy/Card/Policy
tap Canvas/Safe/Area/Privacy/Card/Accept
wait 8
tap Canvas/DailyReward/Window/Card/Claim
wait 2
tap Canvas/DailyReward/Window/Prize/Card/Collect
wait 1
tap Canvas/Safe/Area/Menu/DailyReward
wait 1
tap Canvas/DailyReward/Window/Card/CloseWindow
wait 1
tap Canvas/Safe/Area/Menu/Settings
wait 0.5
tap Canvas/Settings/Card/Save
tap Canvas/Safe/Area/Menu/Exit
wait 0.5
tap Canvas/ExitQuestion/Card/No
tap Canvas/Safe/Area/Menu/RateUs
tap Canvas/Safe/Area/Menu/Privacy
tap Canvas/Safe/Area/Menu/MoreGames
wait 0.5
tap Canvas/MoreGames/Card/Game1
tap Canvas/MoreGames/Card/Close
tap Canvas/Safe/Area/Menu/Shop
wait 0.5
tap Canvas/Shop/Card/Close
tap Canvas/Safe/Area/Menu/FreeCoins
wait real 0.5
reward fire
wait 1
tap Canvas/PopUpMsg/Panel/OK
tap Canvas/Safe/Area/Menu/Play
wait 1
tap Canvas/Safe/Area/Garage/Next
wait 0.5
tap Canvas/Safe/Area/Garage/Card/WatchVideo
wait real 0.5
reward fire
wait 0.5
tap Canvas/PopUpMsg/Panel/OK
wait 0.5
tap Canvas/Safe/Area/Garage/Previous
wait 0.5
tap Canvas/Safe/Area/Garage/Card/Select
wait real 2.2
tap AdOverlay/FullScreen/Close
wait real 4
dump
tap Canvas/Safe/Area/Levels/Strip/List/Content/Level1
wait 2.5
wait 9.2
tap Canvas/DrivingControls/Pause
tap Canvas/PausePanel/Card/Resume
tap Canvas/DrivingControls/Pause
tap Canvas/PausePanel/Card/Restart
wait real 2.5
wait 9.2
key down 273
key down 276
wait 4
key up 276
key up 273
wait 3
key down 273
key down 276
wait 2.6
key up 276
key up 273
wait 0.3
tap Canvas/RevivePanel/Card/WatchVideo
wait real 3.2
wait real 5.2
tap AdOverlay/FullScreen/Close
wait 3
tap Canvas/DrivingControls/Pause
tap Canvas/PausePanel/Card/Restart
wait real 2.5
wait 9.2
key down 273
wait 12
key up 273
wait 10
tap AdOverlay/FullScreen/Close
wait real 5
tap Canvas/LevelComplete/Card/DoubleReward
wait real 3.2
wait real 5.2
tap AdOverlay/FullScreen/Close
wait 3
tap Canvas/LevelComplete/Card/Next
wait 2.5
wait 9.2
tap Canvas/DrivingControls/Pause
tap Canvas/PausePanel/Card/Menu
wait real 3
dump
)";

// Adds nothing to the fixture; it only gives the suite a name of its own.
class AnalyticsPlay : public testing_support::GameTest {};

// The events are not read from the runtime but from the text the script runner writes: the script
// runs to its end first, then its output is searched line by line for event lines.
TEST_F(AnalyticsPlay, EveryEventThePlayerCausesIsInTheCatalogue) {
  std::ostringstream out;
  auto parsed = app::ParseScript(kEveryScreen);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  app::ScriptRunner runner(*rt, out);
  ASSERT_EQ(runner.Run(parsed.commands), 0) << out.str();
  // Checked apart from the result of Run: once a tap has gone wrong, the following steps play on
  // another screen and the events prove little. The output is printed to show which tap it was.
  EXPECT_EQ(out.str().find("note: tap"), std::string::npos) << out.str();

  // The number of levels comes from the loaded content, so a level added there widens the
  // catalogue without a change here.
  const std::set<std::string> catalogue =
      CatalogueFor(static_cast<int>(game::content::GameContent(world()).levels.size()));
  // The name between the quotes is captured: a line starting with t=12.5 event "MainMenu" yields
  // MainMenu. The raw string needs its own delimiter because the pattern contains a closing
  // bracket followed by a quote, which would end a plain one.
  const std::regex line(R"re(^t=[0-9.]+ event "([^"]*)")re");
  // Matched against the whole name, so MoreGames_1 passes but MoreGames_1x does not.
  const std::regex sceneSet(R"(MoreGames_[0-9]+)");
  // Guards against an empty success: if no line matched the pattern, the loop below would check
  // nothing, and only the list of expected names would fail.
  std::set<std::string> seen;
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    const std::string name = m[1];
    seen.insert(name);
    EXPECT_TRUE(catalogue.count(name) || std::regex_match(name, sceneSet)) << "not in the catalogue: " << name;
  }
  // The ride covers most of the catalogue: a misspelt name in any of these would show.
  for (const char* expected : {"GameStarted", "PrivacyPolicyClicked", "DailyRewardClaim", "DailyRewardIcon",
                               "PrivacyPolicy Menu", "WatchVideoCoinsAdded", "WatchVideoFor2ndCar", "Garagenext",
                               "Lvl1-Selected", "PauseMission1", "ResumeMission1", "RestartMission1",
                               "Revivewatchvideo", "CompletedMission1", "DoubleRewardWatchVideo", "NextMission1",
                               "MenuMission2", "MoreGames_1"})
    EXPECT_TRUE(seen.count(expected)) << expected << " was not sent";
}

}  // namespace
