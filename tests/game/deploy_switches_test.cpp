// What a deployer switches without rebuilding: the ad networks' test units and the daily
// reward's restart after a missed day, from the settings file (checked field by field)
// and from scenario scripts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>

#include "app/script.h"
#include "app/script_runner.h"
#include "game/content/content_parse.h"
#include "tests/game/game_fixture.h"

namespace {

std::string Settings(const std::string& extraAds, const std::string& extra) {
  return R"({"kind": "settings", "version": 1,
    "ads": {"banner": "b", "mediumRectangle": "m", "interstitial": "i", "rewarded": "r",
            "pulseGameId": "1", "pulseInterstitial": "pi", "pulseRewarded": "pr")" +
         extraAds + R"(},
    "links": {"privacy": "https://example.org/p", "store": "https://example.org/s"},
    "dailyRewards": [1, 2, 3, 4, 5, 6, 7])" +
         extra + "}";
}

TEST(DeploySwitches, SettingsFileReadsTheSwitchesAndNamesBadOnes) {
  using game::content::GameSettingsData;
  struct Good {
    const char* ads;
    const char* extra;
    bool testAds, resetPrize;
  };
  const Good good[] = {
      {"", "", false, true},  // the defaults as shipped
      {R"(, "testAds": true)", R"(, "resetPrize": false)", true, false},
      {R"(, "testAds": false)", R"(, "resetPrize": true, "videoCoins": 100)", false, true},
  };
  for (const Good& c : good) {
    SCOPED_TRACE(std::string(c.ads) + c.extra);
    game::content::ErrorList errors;
    errors.file = "settings.json";
    auto file = game::content::ParseContent(Settings(c.ads, c.extra), errors);
    ASSERT_TRUE(errors.ok()) << errors.Text();
    auto* s = std::get_if<GameSettingsData>(&file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->testAds, c.testAds);
    EXPECT_EQ(s->resetPrize, c.resetPrize);
  }
  struct Bad {
    const char* ads;
    const char* extra;
    const char* field;
  };
  const Bad bad[] = {
      {R"(, "testAds": "yes")", "", "ads.testAds: expected true or false"},
      {"", R"(, "resetPrize": 1)", "resetPrize: expected true or false"},
      {"", R"(, "videoCoins": 250)", "videoCoins: expected a whole number from 100 to 100"},
      {R"(, "testAD": true)", "", "ads.testAD"},  // misspelt: unknown field
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.field);
    game::content::ErrorList errors;
    errors.file = "settings.json";
    game::content::ParseContent(Settings(c.ads, c.extra), errors);
    EXPECT_FALSE(errors.ok());
    EXPECT_NE(errors.Text().find(c.field), std::string::npos) << errors.Text();
  }
}

using DeploySwitchScripts = testing_support::ScriptGameTest;

// Before the networks start the test units can be chosen; after that the verb says why not.
TEST_F(DeploySwitchScripts, TestAdUnitsAreChosenBeforeTheNetworksStart) {
  ASSERT_EQ(Run("ads TestAD on\nscene 0\nwait 2\ndump\n"), 0) << out.str();
  const nlohmann::json ads = LastDump()["state"]["AdsController"];
  EXPECT_EQ(ads["TestAD"], true) << ads.dump();
  EXPECT_EQ(Run("ads TestAD off\n"), 2);
  EXPECT_NE(out.str().find("the networks have started"), std::string::npos) << out.str();
}

// A day claimed, then two days missed: with the restart on, day 1 is open again; off,
// the cycle stays where it was.
TEST_F(DeploySwitchScripts, ResetPrizeDecidesWhatAMissedDayDoes) {
  const std::string claim =
      "scene 0\nwait 1\ntap Canvas/Safe/Area/Privacy/Card/Accept\nwait 8\n"
      "tap Canvas/DailyReward/Window/Card/Claim\nwait 2\ntap Canvas/DailyReward/Window/Prize/Card/Collect\n";
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "resetPrize on" : "resetPrize off");
    rt = std::make_unique<app::Runtime>(testing_support::TestOptions());
    out.str("");
    ASSERT_EQ(Run(claim + "dailyreward resetPrize " + (reset ? "on" : "off") +
                  "\nclock advance 180000\nwait 1\nscene 1\nwait 1\ndump\n"),
              0)
        << out.str();
    EXPECT_EQ(out.str().find("note: tap"), std::string::npos) << out.str();
    const nlohmann::json timer = LastDump()["state"]["DailyRewards"];
    EXPECT_EQ(timer["resetPrize"], reset) << timer.dump();  // the reloaded menu keeps the choice
    EXPECT_EQ(timer["availableReward"], reset ? 1 : 0) << timer.dump();
    EXPECT_EQ(timer["lastReward"], reset ? 0 : 1) << timer.dump();
  }
}

}  // namespace
