/*
 * Drives the main menu in a simulated world and checks what a player would see and hear. A test
 * first writes the saved values it needs to the store, then calls LoadMenu, because the labels,
 * slider and reward window are set up from the store as the menu starts. After that it acts
 * through ButtonActions, taps or direct handler calls, and moves game time on with Run. Results
 * are read from labels, active flags, the store, the log and the recorded sequence of sounds and
 * events, so the order of sounds and events can be checked as well.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/fade_group.h"
#include "engine/ui/slider.h"
#include "game/frontend/bus_selection.h"
#include "game/frontend/frontend_scenes.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/video_reward.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::FrontendTest;

namespace {

class MenuTest : public FrontendTest {
protected:
  // Looks the handler up on every call instead of keeping it, because some tests load the menu
  // twice and must then talk to the handler of the latest load.
  MenuHandler& Menu() { return *MenuHandler::instance; }
  // The label's value after each change, with the game time of the change.
  std::vector<std::pair<double, std::string>> RecordLabel(const std::string& path, double seconds, double dt) {
    std::vector<std::pair<double, std::string>> out;
    // The value at the time of the call is the baseline, so a change made before recording starts
    // is not listed.
    std::string last = Label(path);
    double until = world().clock().time + seconds;
    while (world().clock().time < until) {
      // The label is compared once per frame, so two changes inside one frame would be recorded as
      // one. Pass a dt well below the interval between the changes you expect.
      world().Frame(dt);
      std::string now = Label(path);
      if (now != last) out.emplace_back(world().clock().time, now);
      last = now;
    }
    return out;
  }
};

TEST_F(MenuTest, FirstVisitShowsTheRewardAndMenuAndRemembersTheVisit) {
  store().SetInt("FirstTimePrivacy", 1);
  LoadMenu();
  EXPECT_EQ(store().GetInt("FirstLoad"), 1);
  EXPECT_TRUE(Active(kMenu));
  EXPECT_TRUE(Active("Canvas/DailyReward"));
  EXPECT_TRUE(Active(kWindow));  // a fresh install has day 1 waiting
  // A later visit with nothing to claim: the window starts hidden.
  ReturningPlayer();
  LoadMenu();
  EXPECT_TRUE(Active(kMenu));
  EXPECT_FALSE(Active(kWindow));
}

TEST_F(MenuTest, StartUpFillsLabelsStartsMusicAndShowsTheCurrentVehicleAfterOneSecond) {
  ReturningPlayer();
  store().SetInt("TotalCoins", 1234567);
  store().SetInt("CurrentCar", 2);
  store().SetFloat("MusicPrefs", 0.7f);
  LoadMenu();
  EXPECT_EQ(Label(kCoins), "1234567");
  EXPECT_FLOAT_EQ(Menu().musicSlider->value(), 0.7f);
  EXPECT_EQ(Events().back(), "MainMenu");
  EXPECT_EQ(sequence.front(), "music bgClips[0]");
  EXPECT_FALSE(Active("Vehicle2"));
  // The extra 0.05 s puts the check just past the one-second mark; before it the stand is still
  // empty.
  Run(1.05);
  EXPECT_TRUE(Active("Vehicle2"));
  EXPECT_NEAR(world().Find("Vehicle2")->node().position().y, 1.2f, 1e-4);  // on the stand
}

TEST_F(MenuTest, CommandsMatchOnlyExactlyAndPlayTheirSoundBeforeTheirEvent) {
  ReturningPlayer();
  LoadMenu();
  // Drops what loading the menu recorded, so an empty sequence below speaks for the wrong commands
  // alone.
  sequence.clear();
  // Covers wrong case, an empty command, a trailing space and a valid command with a character
  // added.
  for (const char* wrong : {"play", "PLAY", "", "Play ", "Garage2"}) Menu().ButtonActions(wrong);
  EXPECT_TRUE(sequence.empty());
  EXPECT_TRUE(Active(kMenu));

  struct Case {
    const char* command;
    std::vector<std::string> heard;
  };
  // Each row lists everything its command may record, in order. Exit is the one row where the
  // event comes before the sound.
  const Case cases[] = {
      {"Setting", {"sfx sfxClips[3]", "event Settings"}},
      {"SettingSave", {"sfx sfxClips[3]"}},
      {"Exit", {"event Exit", "sfx sfxClips[1]"}},
      {"No", {"sfx sfxClips[3]", "event ExitNo"}},
      {"MoreGames", {"sfx sfxClips[3]", "event MoreGames"}},
      {"MoreGamesExit", {"sfx sfxClips[1]"}},
      {"ShopCoin", {"sfx sfxClips[3]", "event ShopCoins"}},
      {"ShopClose", {"sfx sfxClips[1]"}},
      {"Privacy", {"sfx sfxClips[3]", "event PrivacyPolicy Menu"}},
      {"RateUs", {"sfx sfxClips[3]", "event RateUs"}},
      {"Reward", {"sfx coinSpent", "event DailyRewardIcon"}},
      {"RewardBack", {"sfx sfxClips[1]"}},
      {"Garage", {"sfx sfxClips[2]"}},
      {"Selection", {"sfx sfxClips[2]"}},
      {"LevelsExit", {"sfx sfxClips[1]"}},
      {"SelectionExit", {"sfx sfxClips[1]"}},
      {"Yes", {"sfx sfxClips[1]", "event ExitYes"}},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a command is compared with its own sounds and events only.
    sequence.clear();
    Menu().ButtonActions(c.command);
    EXPECT_EQ(sequence, c.heard) << c.command;
  }
  EXPECT_TRUE(rt->recordedDevices.quitRequested());
  // Checked once after the whole table, so it covers all commands together: exactly two pages are
  // opened, in the order of the Privacy and RateUs rows. Moving those rows changes the expected
  // list.
  std::vector<std::string> opened = {DefaultFrontendSettings(world()).privacyPage, DefaultFrontendSettings(world()).storePage};
  EXPECT_EQ(rt->recordedDevices.opened, opened);
}

TEST_F(MenuTest, ScreensFollowTheFlowThroughTaps) {
  ReturningPlayer();
  LoadMenu();
  Tap(std::string(kMenu) + "/Play");
  EXPECT_FALSE(Active(kMenu));
  EXPECT_TRUE(Active(kGarage));
  EXPECT_TRUE(Active("GarageCamera"));
  EXPECT_TRUE(Active("GarageBlendCamera"));
  EXPECT_FALSE(Active("MenuCamera"));
  Tap(std::string(kGarage) + "/Back");
  EXPECT_TRUE(Active(kMenu));
  EXPECT_TRUE(Active("MenuCamera"));
  EXPECT_FALSE(Active("GarageCamera"));
  Tap(std::string(kMenu) + "/Exit");
  EXPECT_TRUE(Active("Canvas/ExitQuestion"));
  EXPECT_FALSE(Active(kMenu));
  Tap("Canvas/ExitQuestion/Card/No");
  EXPECT_TRUE(Active(kMenu));
  Tap(std::string(kMenu) + "/Settings");
  EXPECT_TRUE(Active("Canvas/Settings"));
  Tap("Canvas/Settings/Card/QualityNext");
  // The new quality is in the store before Save is tapped.
  EXPECT_EQ(store().GetInt("Quality"), 2);
  Tap("Canvas/Settings/Card/Save");
  EXPECT_FALSE(Active("Canvas/Settings"));
}

TEST_F(MenuTest, VideoCoinsOnAFullPurseStopAtTheIntMaximum) {
  ReturningPlayer();
  // The reward is 100 coins, so 40 below the maximum a plain addition would overflow by 60; the
  // total has to stop at the maximum instead.
  store().SetInt("TotalCoins", std::numeric_limits<int>::max() - 40);
  LoadMenu();
  Menu().AddRewardCoins();
  EXPECT_EQ(store().GetInt("TotalCoins"), std::numeric_limits<int>::max());
  // A total an older build left below 0 shows as 0 and is paid into from 0.
  store().SetInt("TotalCoins", -2147483346);
  // The store was changed behind the running menu, so the scene is loaded again to make it read
  // the new total.
  LoadMenu();
  EXPECT_EQ(Label(kCoins), "0");
  EXPECT_TRUE(LogHas("TotalCoins holds -2147483346, below 0; read as 0"));
  Menu().AddRewardCoins();
  EXPECT_EQ(store().GetInt("TotalCoins"), 100);
}

TEST_F(MenuTest, VideoCoinsAreStoredAtOnceAndCountedUpInStepsOfTen) {
  ReturningPlayer();
  store().SetInt("TotalCoins", 950);
  LoadMenu();
  world().Find("Canvas/Safe/Area/Menu/FreeCoins")->GetComponent<VideoReward>();
  Menu().AddRewardCoins();
  EXPECT_EQ(store().GetInt("TotalCoins"), 1050);
  EXPECT_EQ(Label(kCoins), "960");  // the first step runs inside the call
  EXPECT_TRUE(Active("Canvas/PopUpMsg"));
  EXPECT_EQ(Label("Canvas/PopUpMsg/Panel/Message"), "100 Coins Added.");
  EXPECT_EQ(Events().back(), "WatchVideoCoinsAdded");
  double t0 = world().clock().time;
  auto steps = RecordLabel(kCoins, 0.5, 0.005);
  // The label stands at 960 after the call, and 970 to 1050 in tens makes nine more changes. They
  // take about 0.27 s, well inside the 0.5 s recorded.
  ASSERT_EQ(steps.size(), 9u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].second, std::to_string(970 + 10 * i));
    // Change i is due 0.03 * (i + 1) s after the call. The label can only change on a frame, so
    // the tolerance is slightly more than one 0.005 s frame.
    EXPECT_NEAR(steps[i].first - t0, 0.03 * static_cast<double>(i + 1), 0.006);
  }
}

TEST_F(MenuTest, CountingDownStopsAtTheFirstValuePastTheTarget) {
  ReturningPlayer();
  LoadMenu();
  Menu().DeductFromCoins(1000, 750);
  Run(0.5);
  // The target is 750, but the count is not clamped to it: it ends on the first step beyond, at
  // 700.
  EXPECT_EQ(Label(kCoins), "700");
  Menu().ShopCoinsUpdater(700, 700);  // already there: changes nothing
  Run(0.1);
  EXPECT_EQ(Label(kCoins), "700");
}

TEST_F(MenuTest, HoldingViewFadesTheInterfaceOutAndReleasingFadesItIn) {
  ReturningPlayer();
  LoadMenu();
  engine::FadeGroup& canvas = *Menu().canvas;
  ASSERT_EQ(driver().Press(std::string(kMenu) + "/View"), "");
  Run(0.15);
  // About half gone after 0.15 s; the tolerance leaves room for where the frames fall.
  EXPECT_NEAR(canvas.alpha, 0.5f, 0.08f);
  Run(0.3);
  EXPECT_FLOAT_EQ(canvas.alpha, 0.0f);
  Menu().OnBtnClickUp();  // released over the hidden interface
  // Right after the release the interface is still nearly invisible, so the fade in starts from
  // the hidden state and does not jump to full.
  EXPECT_LT(canvas.alpha, 0.2f);
  Run(0.4);
  EXPECT_FLOAT_EQ(canvas.alpha, 1.0f);
}

TEST_F(MenuTest, MessagePopupShowsANewMessageAfresh) {
  ReturningPlayer();
  LoadMenu();
  Menu().NotEnougCoins("NOT ENOUGH COINS");
  // Called while the first message is still up. The text is replaced, and a single OK closes the
  // popup, so messages do not pile up.
  Menu().NotEnougCoins("NEW CAR PURCHASED");
  EXPECT_EQ(Label("Canvas/PopUpMsg/Panel/Message"), "NEW CAR PURCHASED");
  Tap("Canvas/PopUpMsg/Panel/OK");
  EXPECT_FALSE(Active("Canvas/PopUpMsg"));
}

TEST_F(MenuTest, LevelChoiceShowsLoadingAndLoadsGameplayTwoSecondsLater) {
  ReturningPlayer();
  LoadMenu();
  Menu().LoadAsynchornouslly(kGameplayScene);
  EXPECT_TRUE(Active("Canvas/LoadingScreen"));
  // 1.95 s and then 2.05 s bracket the two-second delay from both sides.
  Run(1.95);
  EXPECT_EQ(world().activeSceneIndex(), kMenuScene);
  Run(0.1);
  EXPECT_EQ(world().activeSceneIndex(), kGameplayScene);
}

TEST_F(MenuTest, CorruptCurrentCarLeavesTheStandEmptyAndSaysWhy) {
  ReturningPlayer();
  store().SetInt("CurrentCar", 42);
  LoadMenu();
  Run(1.1);
  // Looks at Vehicle0 to Vehicle6 after the one-second mark, when a valid choice would be on the
  // stand.
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(Active("Vehicle" + std::to_string(i)));
  EXPECT_TRUE(LogHas("CurrentCar 42"));
}

}  // namespace
