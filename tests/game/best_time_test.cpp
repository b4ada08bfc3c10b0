// Best ride times and medals: the stored keys of our own, a best written only when
// beaten, and the level-complete panel and level list after rides of the first level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/script.h"
#include "app/script_runner.h"
#include "game/state/best_times.h"
#include "tests/game/game_fixture.h"

using testing_support::GameTest;

namespace {

TEST(BestTimes, KeysAreOurOwnAndABadValueIsNoBest) {
  auto store = engine::SettingsStore::InMemory();
  EXPECT_EQ(game::BestTimeKey(0, 0), "ride:best:L0:V0");
  EXPECT_EQ(game::BestTimeKey(11, 6), "ride:best:L11:V6");
  EXPECT_FALSE(game::BestTime(*store, 0, 0));
  // Unreadable or impossible values read as no best time, and a ride then sets one.
  for (const char* bad : {"text", "", "-5"}) {
    SCOPED_TRACE(bad);
    store->SetString(game::BestTimeKey(2, 1), bad);
    EXPECT_FALSE(game::BestTime(*store, 2, 1));
  }
  store->SetInt(game::BestTimeKey(2, 1), -400);
  EXPECT_FALSE(game::BestTime(*store, 2, 1));
  EXPECT_TRUE(game::RecordRideTime(*store, 2, 1, 30.0));
  EXPECT_DOUBLE_EQ(*game::BestTime(*store, 2, 1), 30.0);
  // Written only when beaten; per level and vehicle.
  EXPECT_FALSE(game::RecordRideTime(*store, 2, 1, 30.0));
  EXPECT_FALSE(game::RecordRideTime(*store, 2, 1, 31.5));
  EXPECT_TRUE(game::RecordRideTime(*store, 2, 1, 29.25));
  EXPECT_DOUBLE_EQ(*game::BestTime(*store, 2, 1), 29.25);
  EXPECT_FALSE(game::BestTime(*store, 2, 0));
  EXPECT_FALSE(game::BestTime(*store, 1, 1));
  for (double nonsense : {0.0, -1.0, 1e300, std::nan("")}) EXPECT_FALSE(game::RecordRideTime(*store, 3, 0, nonsense));
  // None of the game's own keys is touched.
  for (const auto& e : store->All()) EXPECT_EQ(e.key.rfind(game::kBestTimePrefix, 0), 0u) << e.key;
}

TEST(BestTimes, FormatsAndMedals) {
  EXPECT_EQ(game::FormatRideTime(21.534), "0:21.53");
  EXPECT_EQ(game::FormatRideTime(83.999), "1:24.00");
  EXPECT_EQ(game::FormatTimeDifference(-0.4), "-0.40");
  EXPECT_EQ(game::FormatTimeDifference(1.254), "+1.25");
  EXPECT_EQ(game::FormatTimeDifference(0.001), "+0.00");
  const game::MedalTimes m{20, 25, 30};
  struct Case { double t; const char* medal; };
  for (const Case& c : {Case{19.9, "gold"}, Case{20, "gold"}, Case{24, "silver"}, Case{30, "bronze"}, Case{30.01, ""}}) {
    EXPECT_EQ(game::MedalFor(m, c.t), c.medal) << c.t;
  }
  EXPECT_EQ(game::MedalFor({}, 5), "");
}

class RideTimes : public GameTest {
protected:
  nlohmann::json Ride(double idleBeforeThrottle) {
    std::ostringstream script;
    script << "scene 2\nwait 9.2\n";
    if (idleBeforeThrottle > 0) script << "wait " << idleBeforeThrottle << "\n";
    script << "key down 273\nwait 14\nkey up 273\nwait 8\ndump\n";
    auto parsed = app::ParseScript(script.str());
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    out.str("");
    app::ScriptRunner runner(*rt, out);
    EXPECT_EQ(runner.Run(parsed.commands), 0) << out.str();
    std::string s = out.str();
    auto at = s.find("{\n");
    return nlohmann::json::parse(s.substr(at, s.rfind('}') - at + 1));
  }
  std::ostringstream out;
};

// Level 1 ridden three times: a first time, a faster one, a slower one. The best is the
// faster ride's, the panel shows each run's time, the best and the difference, and
// the coins are those of three finishes, medals paying nothing.
TEST_F(RideTimes, TheBestTimeIsKeptAndOnlyABetterRunReplacesIt) {
  nlohmann::json first = Ride(2.0);
  const auto& gm1 = first["state"]["GameManager"];
  ASSERT_EQ(gm1["gameOver"], true) << gm1.dump(1);
  const double t1 = gm1["result"]["time"];
  EXPECT_GT(t1, 5.0);
  EXPECT_LT(t1, 30.0);
  EXPECT_EQ(gm1["result"]["newBest"], true);
  EXPECT_TRUE(gm1["result"]["bestBefore"].is_null());
  EXPECT_DOUBLE_EQ(gm1["bestTime"].get<double>(), std::round(t1 * 1000) / 1000);
  EXPECT_EQ(first["labels"]["Canvas/LevelComplete/Card/Time"], game::FormatRideTime(t1));
  EXPECT_EQ(first["labels"]["Canvas/LevelComplete/Card/Best"], game::FormatRideTime(t1) + "  NEW BEST");
  EXPECT_EQ(first["store"][game::BestTimeKey(0, 0)], static_cast<int>(std::lround(t1 * 1000)));

  nlohmann::json second = Ride(0.0);
  const auto& gm2 = second["state"]["GameManager"];
  ASSERT_EQ(gm2["gameOver"], true);
  const double t2 = gm2["result"]["time"];
  EXPECT_LT(t2, t1 - 1.0);
  EXPECT_EQ(gm2["result"]["newBest"], true);
  EXPECT_NEAR(gm2["result"]["bestBefore"].get<double>(), t1, 0.001);
  EXPECT_EQ(second["labels"]["Canvas/LevelComplete/Card/Medal"], "GOLD");  // full throttle beats the first level's gold
  EXPECT_EQ(gm2["result"]["medal"], "gold");
  EXPECT_EQ(second["labels"]["Canvas/LevelComplete/Card/Best"],
            game::FormatRideTime(t2) + "  " + game::FormatTimeDifference(t2 - t1) + "  NEW BEST");

  nlohmann::json third = Ride(1.0);
  const auto& gm3 = third["state"]["GameManager"];
  const double t3 = gm3["result"]["time"];
  EXPECT_GT(t3, t2);
  EXPECT_EQ(gm3["result"]["newBest"], false);
  EXPECT_NEAR(gm3["bestTime"].get<double>(), t2, 0.001);
  EXPECT_EQ(third["labels"]["Canvas/LevelComplete/Card/Best"],
            game::FormatRideTime(gm3["bestTime"].get<double>()) + "  " + game::FormatTimeDifference(t3 - gm3["bestTime"].get<double>()));
  EXPECT_EQ(third["store"]["TotalCoins"], 3 * 350);  // no coins for times or medals
  EXPECT_EQ(third["store"]["Mode1Pref"], 1);
}

}  // namespace
