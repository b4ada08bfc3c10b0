// The gameplay scene through the scenario runner, as a tester replays it: the keyboard
// run through the first content level to the level-complete panel, the revive reward fired by "reward fire", and the
// dump's labels, sound levels and controller state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/script.h"
#include "app/script_runner.h"
#include "tests/game/game_fixture.h"

using testing_support::GameTest;

namespace {

class GameplayScript : public GameTest {
protected:
  int Run(const std::string& text) {
    auto parsed = app::ParseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    app::ScriptRunner runner(*rt, out);
    return runner.Run(parsed.commands);
  }
  nlohmann::json LastDump() const {
    std::string s = out.str();
    auto at = s.rfind("\n{\n");
    at = at == std::string::npos ? s.find("{\n") : at + 1;
    return nlohmann::json::parse(s.substr(at, s.rfind('}') - at + 1));
  }
  std::ostringstream out;
};

TEST_F(GameplayScript, KeyboardRunReachesTheLevelCompletePanel) {
  ASSERT_EQ(Run("scene 2\nwait 9.2\nkey down 273\nwait 12\nkey up 273\nwait 10\ndump\n"), 0) << out.str();
  nlohmann::json j = LastDump();
  const auto& labels = j["labels"];
  EXPECT_EQ(labels["Canvas/LevelComplete/Card/Title"], "LEVEL COMPLETE") << labels.dump(1);
  EXPECT_EQ(labels["Canvas/LevelComplete/Card/Reward"], "350");
  EXPECT_EQ(labels["Canvas/LevelComplete/Card/Total"], "350");
  EXPECT_EQ(labels["Canvas/CoinBar/Coins"], "350");
  EXPECT_EQ(j["store"]["TotalCoins"], 350);
  EXPECT_EQ(j["store"]["Mode1Pref"], 1);
  const auto& gm = j["state"]["GameManager"];
  EXPECT_EQ(gm["gameOver"], true);
  EXPECT_EQ(gm["health"], 3);  // cleared the pit
  EXPECT_EQ(gm["lastCheckPoint"]["name"].get<std::string>().rfind("CheckPoint", 0), 0u);  // one was passed
  EXPECT_EQ(gm["reward"], 350);
  EXPECT_EQ(gm["levelId"], 0);
  EXPECT_TRUE(j["mixers"].contains("MusicVol"));
  EXPECT_TRUE(j["mixers"].contains("SFXVol"));
}

TEST_F(GameplayScript, RewardFirePaysWhatTheWatchButtonBound) {
  // Nothing bound yet: the line stops the run with its reason.
  EXPECT_EQ(Run("scene 2\nwait 9.2\nreward fire\n"), 2);
  EXPECT_NE(out.str().find("no reward action is bound"), std::string::npos) << out.str();
  out.str("");
  // The result panel's ad hook shows an interstitial 5 s after it opens (closed here) and
  // unlocks the panel's buttons after 9.5 s.
  ASSERT_EQ(Run("key down 273\nwait 12\nkey up 273\nwait 10\ntap AdOverlay/FullScreen/Close\nwait real 5\n"
                "tap Canvas/LevelComplete/Card/DoubleReward\n"
                "store get TotalCoins\nreward fire\nwait 3\ndump\n"),
            0)
      << out.str();
  EXPECT_NE(out.str().find(R"({"key":"TotalCoins","value":350})"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("reward paid: DoubleReward"), std::string::npos);
  nlohmann::json j = LastDump();
  EXPECT_EQ(j["store"]["TotalCoins"], 1050);  // 350 at the finish and twice that again
  EXPECT_EQ(j["labels"]["Canvas/LevelComplete/Card/Total"], "700");
  EXPECT_EQ(j["labels"]["Canvas/CoinBar/Coins"], "1050");
}

}  // namespace
