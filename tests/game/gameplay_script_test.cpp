// The gameplay scene through the scenario runner, as a tester replays it: the keyboard
// run through the first content level to the level-complete panel, the revive reward fired by "reward fire", and the
// dump's labels, sound levels and controller state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "tests/game/game_fixture.h"

using testing_support::GameTest;

namespace {

using GameplayScript = testing_support::ScriptGameTest;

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

// Once the video has paid, neither the shortcut nor F9 pays again: each payout runs the
// reward action once.
TEST_F(GameplayScript, AfterTheVideoPaidTheShortcutPaysNothing) {
  ASSERT_EQ(Run("scene 2\nwait 9.2\nkey down 273\nwait 12\nkey up 273\nwait 10\ntap AdOverlay/FullScreen/Close\n"
                "wait real 5\ntap Canvas/LevelComplete/Card/DoubleReward\n"
                "wait real 3.2\nwait real 5.2\ntap AdOverlay/FullScreen/Close\nwait 3\nstore get TotalCoins\n"
                "reward fire\nkey press 290\nwait 3\ndump\n"),
            0)
      << out.str();
  EXPECT_NE(out.str().find(R"({"key":"TotalCoins","value":1050})"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("note: reward fire: no rewarded video waits for its payout"), std::string::npos);
  EXPECT_EQ(out.str().find("reward paid:"), std::string::npos);
  nlohmann::json j = LastDump();
  EXPECT_EQ(j["store"]["TotalCoins"], 1050);  // 350 at the finish, 700 from the one video
  EXPECT_EQ(j["state"]["AdsController"]["rewardActions"], 1);  // the event stays bound
  EXPECT_EQ(j["state"]["AdsController"]["rewardedUnpaid"], false);
}

// The revive offer: the video revives once; F9 afterwards brings no second revival.
TEST_F(GameplayScript, AfterTheReviveVideoF9RevivesNoMore) {
  ASSERT_EQ(Run("scene 2\nwait 9.2\nkey down 273\nkey down 276\nwait 4\nkey up 276\nkey up 273\nwait 3\n"
                "key down 273\nkey down 276\nwait 2.6\nkey up 276\nkey up 273\nwait 0.3\n"
                "tap Canvas/RevivePanel/Card/WatchVideo\nwait real 3.2\nwait real 5.2\n"
                "tap AdOverlay/FullScreen/Close\nwait 3\ntrace on\nkey press 290\nwait 1\ntrace off\n"),
            0)
      << out.str();
  EXPECT_NE(out.str().find("no rewarded video waits for its payout"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("reward earned"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("reward paid:"), std::string::npos);
}

// The pedals on screen drive the bike: gas moves it forwards; the brake, held from a
// standstill, backs it up in reverse; the arrow keys take it back.
TEST_F(GameplayScript, OnScreenPedalsDriveTheBike) {
  ASSERT_EQ(Run("scene 2\nwait 9.2\npress Canvas/DrivingControls/Accelerate\nwait 2\ndump\n"
                "release Canvas/DrivingControls/Accelerate\nwait 6\n"
                "press Canvas/DrivingControls/Brake\nwait 4\ndump\n"
                "release Canvas/DrivingControls/Brake\nwait 3\nkey down 273\nwait 4\ndump\n"),
            0)
      << out.str();
  std::vector<nlohmann::json> cams;
  std::string s = out.str();
  for (auto at = s.find("{\n"); at != std::string::npos; at = s.find("\n{\n", at + 1)) {
    std::size_t from = s[at] == '{' ? at : at + 1;
    std::size_t to = s.find("\n}", from);
    cams.push_back(nlohmann::json::parse(s.substr(from, to + 2 - from))["state"]["BikeCamera"]);
  }
  ASSERT_EQ(cams.size(), 3u) << s;
  auto speed = [](const nlohmann::json& cam) { return std::stoi(cam["speedText"].get<std::string>()); };
  EXPECT_GT(speed(cams[0]), 10) << cams[0].dump();  // gas
  EXPECT_NE(cams[0]["gearText"], "R");
  EXPECT_EQ(cams[1]["gearText"], "R") << cams[1].dump();  // brake from a standstill: reverse
  EXPECT_GT(speed(cams[1]), 1) << cams[1].dump();
  EXPECT_NE(cams[2]["gearText"], "R") << cams[2].dump();  // the up arrow
  EXPECT_GT(speed(cams[2]), 10) << cams[2].dump();
}

}  // namespace
