#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/analytics_events.h"
#include "game/ads/firebase_handler.h"
#include "game/state/game_stat.h"
#include "tests/game/ads_fixture.h"

using namespace game;
using testing_support::AdsTest;

namespace {

class AnalyticsTest : public AdsTest {
protected:
  // Builds the sender as well, since Send goes through GameStat::instance and needs it to exist.
  // The handler is returned before its check has ended, so callers run at least a frame before
  // they expect the SDK to be on.
  FirebaseHandler& Handler() {
    world().Build("GameStat", [](engine::Object& o) { o.AddComponent<GameStat>(); });
    world().Build("FirebaseHandler", [](engine::Object& o) { o.AddComponent<FirebaseHandler>(); });
    return *FirebaseHandler::instance;
  }
  void Send(const std::string& name) { GameStat::instance->CustomEvent(name); }
  engine::FirebaseStandIn& sdk() { return rt->firebase; }
};

// Every name of the catalogue, as the game builds it (level 3 where a number goes).
std::vector<std::string> Catalogue() {
  using namespace events;
  // The order matters: the result is compared position by position with the list of written names
  // in the test below.
  return {GameStarted, PrivacyPolicyClicked, PrivacyPolicyAccept, MainMenu, Settings, Exit, ExitNo, ExitYes, RateUs,
          PrivacyPolicyMenu, MoreGames, ShopCoins, DailyRewardIcon, DailyRewardClaim, WatchVideoCoinsAdded,
          Garagenext, WatchVideoForCar(1), WatchVideoForCar(2), WatchVideoForCar(3), WatchVideoForCar(4),
          LvlSelected(3), LvlUnlockedWatchVideo(3), PauseMission(3), ResumeMission(3), RestartMission(3),
          MenuMission(3), MenuFromCharacterSelectionGamePlay, NextMission(3), DoubleRewardWatchVideo,
          CompletedMission(3), FailedMission(3), Revivewatchvideo};
}

TEST_F(AnalyticsTest, EveryCatalogueNameReachesBothSinksAsWritten) {
  Handler();
  Frames(1);
  ASSERT_TRUE(FirebaseHandler::instance->enabled());
  // Spelled out and not taken from the constants, so that a change to a constant or to a
  // name-building function fails here. Irregular spellings such as the space in "PrivacyPolicy
  // Menu" are part of the name.
  const std::vector<std::string> expected = {
      "GameStarted", "PrivacyPolicyClicked", "PrivacyPolicyAccept", "MainMenu", "Settings", "Exit", "ExitNo",
      "ExitYes", "RateUs", "PrivacyPolicy Menu", "MoreGames", "ShopCoins", "DailyRewardIcon", "DailyRewardClaim",
      "WatchVideoCoinsAdded", "Garagenext", "WatchVideoFor2ndCar", "WatchVideoFor3rdCar", "WatchVideoFor4thCar",
      "WatchVideoFor5thCar", "Lvl3-Selected", "Lvl3-UnlockedWatchVideo", "PauseMission3", "ResumeMission3",
      "RestartMission3", "MenuMission3", "MenuFromCharacterSelectionGamePlay", "NextMission3",
      "DoubleRewardWatchVideo", "CompletedMission3", "FailedMission3", "Revivewatchvideo"};
  // Stops the test on a difference, since the comparisons of both sinks below use the same list.
  ASSERT_EQ(Catalogue(), expected);
  for (const std::string& name : Catalogue()) Send(name);
  std::vector<std::string> local, remote;
  for (const auto& e : rt->analytics.events()) local.push_back(e.name);
  for (const auto& e : sdk().events()) remote.push_back(e.name);
  EXPECT_EQ(local, expected);
  EXPECT_EQ(remote, expected);
  EXPECT_EQ(events::LvlSelected(2), "Lvl2-Selected");
  EXPECT_EQ(events::WatchVideoForCar(0), "");
  // The number goes into the name as given, with no shift to a count from 1.
  EXPECT_EQ(events::NextMission(0), "NextMission0");
}

TEST_F(AnalyticsTest, OfflineAtStartKeepsEventsLocalForTheWholeRun) {
  device().reachability = engine::NetworkReachability::NotReachable;
  Handler();
  Send("GameStarted");
  Frames(2);
  // The network comes back after the handler has started. Two seconds of frames give a check time
  // to begin, and none does: the decision made at the start holds for the run.
  device().reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  Seconds(2);
  Send("MainMenu");
  EXPECT_FALSE(sdk().checkPending());
  EXPECT_FALSE(FirebaseHandler::instance->enabled());
  EXPECT_EQ(rt->analytics.Count("GameStarted"), 1u);
  EXPECT_EQ(rt->analytics.Count("MainMenu"), 1u);
  EXPECT_TRUE(sdk().events().empty());
  EXPECT_EQ(Count("MainMenu"), 1);  // and the log
}

TEST_F(AnalyticsTest, EventsDuringTheDependencyCheckAreLostForTheSdk) {
  // Keeps the check open for a second, so that after one frame it is still pending and the first
  // event falls into the gap.
  sdk().settings.checkSeconds = 1.0;
  Handler();
  Frames(1);
  Send("GameStarted");
  EXPECT_TRUE(sdk().checkPending());
  // 66 frames of 1/60 s, just past the one second the check takes.
  Seconds(1.1);
  ASSERT_TRUE(FirebaseHandler::instance->enabled());
  EXPECT_TRUE(sdk().collectionEnabled());
  EXPECT_TRUE(sdk().appCreated());
  Send("MainMenu");
  // Events sent during the check are not queued for later: the SDK never sees this one, while the
  // local record has it.
  EXPECT_EQ(sdk().Count("GameStarted"), 0u);
  EXPECT_EQ(sdk().Count("MainMenu"), 1u);
  EXPECT_EQ(rt->analytics.Count("GameStarted"), 1u);
}

TEST_F(AnalyticsTest, UnavailableDependenciesLeaveTheSdkOffWithOneLine) {
  struct Case {
    const char* name;
    engine::DependencyStatus status;
    // The check itself breaks off instead of reporting a status, so the Available in that row is
    // never acted on and no line is logged.
    bool fails;
    int lines;
  };
  const Case cases[] = {
      {"missing", engine::DependencyStatus::UnavailableMissing, false, 1},
      {"update required", engine::DependencyStatus::UnavailableUpdaterequired, false, 1},
      {"check fails outright", engine::DependencyStatus::Available, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the settings, which belong to the new runtime's SDK, and these before
    // Handler, which sets the check going. It also empties the log, so lines of the last case are
    // not counted.
    Fresh();
    sdk().settings.status = c.status;
    sdk().settings.checkFails = c.fails;
    Handler();
    Frames(2);
    Send("MainMenu");
    EXPECT_FALSE(FirebaseHandler::instance->enabled());
    EXPECT_TRUE(sdk().events().empty());
    int lines = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this counts
    // the lines beginning with the text.
    for (const auto& l : Lines()) lines += l.rfind("Could not resolve all Firebase dependencies: ", 0) == 0;
    EXPECT_EQ(lines, c.lines);
    if (c.lines) {
      EXPECT_EQ(Count("Could not resolve all Firebase dependencies: " +
                      std::string(engine::DependencyStatusName(c.status))),
                1);
    }
  }
}

// The second copy is built after the first has its place, so the instance must still be the same
// object and not merely an equal one.
TEST_F(AnalyticsTest, SecondHandlerDestroysItself) {
  FirebaseHandler& first = Handler();
  Frames(1);
  world().Build("FirebaseHandler", [](engine::Object& o) { o.AddComponent<FirebaseHandler>(); });
  Frames(1);
  EXPECT_EQ(FirebaseHandler::instance.get(), &first);
  int handlers = 0;
  // Leaves out an object that is only marked for destruction, so the count is of handlers that
  // stay.
  for (engine::Object* r : world().roots()) handlers += r->name == "FirebaseHandler" && !r->destroying();
  EXPECT_EQ(handlers, 1);
}

// The check's continuation runs on the SDK's thread while the frame loop goes on and
// reads the flag (the ThreadSanitizer build checks this exchange).
TEST_F(AnalyticsTest, FlagSetOnTheWorkerThreadIsSeenByTheFrameLoop) {
  // Lets frames go on without waiting for the worker's callback, so the flag can change between or
  // during them.
  sdk().callbackThread().waitForDelivery = false;
  Handler();
  int frames = 0;
  // Until the worker has run, however late a busy machine lets it (the bound, minutes,
  // only stops a hang).
  while (!FirebaseHandler::instance->enabled() && frames < 200000) {
    Frames(1);
    // Keeps the sending path running in the frame loop while the worker may be setting the flag.
    Send("Tick");
    ++frames;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  sdk().callbackThread().Drain();
  ASSERT_TRUE(FirebaseHandler::instance->enabled());
  // Only an event sent after the flag is seen has a fixed count; how many of the ticks reached the
  // SDK depends on when the worker ran.
  Send("MainMenu");
  EXPECT_EQ(sdk().Count("MainMenu"), 1u);
}

}  // namespace
