// The ad hooks on the front end's screens, through the stand-in networks.
#include <gtest/gtest.h>

#include "engine/ads/ad_activity.h"
#include "engine/ads/ad_overlay.h"
#include "game/ads/ads_controller.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::FrontendTest;

namespace {

// Time is stepped in frames of 1/60 s, so the waits in these tests are frame counts: 3.1 s is 186
// frames.
class FrontendAdsTest : public FrontendTest {
protected:
  // Real seconds of 1/60 s frames (game time stands still behind an AdMob ad).
  void RealSeconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  std::string OnScreen() { return rt->adActivity->onScreen; }
  void WatchToTheEnd() {
    ASSERT_TRUE(rt->adOverlay->fullScreenOpen());
    // The reward is expected after the ad has run for 5.5 s and been closed; the two frames let
    // the closing reach the game.
    RealSeconds(5.5);
    Tap("AdOverlay/FullScreen/Close");
    Frames(2);
  }
  // Has to come first in a test: an ad asked for before the networks have loaded one could not be
  // shown.
  void MenuWithAdsReady() {
    ReturningPlayer();
    LoadMenu();
    RealSeconds(4);  // the networks start and load
  }
};

TEST_F(FrontendAdsTest, WatchVideoButtonsPayTheirOwnRewards) {
  MenuWithAdsReady();
  store().SetInt("TotalCoins", 50);
  Tap(std::string(kMenu) + "/FreeCoins");
  EXPECT_TRUE(Active("AdsController/RewardedLoading"));
  // The loading panel comes up at once and the ad follows within 3.1 s. Watching it adds 100
  // coins: 50 + 100 = 150.
  RealSeconds(3.1);
  EXPECT_EQ(OnScreen(), "admob");
  WatchToTheEnd();
  EXPECT_EQ(store().GetInt("TotalCoins"), 150);
  EXPECT_EQ(Events().back(), "WatchVideoCoinsAdded");
  EXPECT_FALSE(Active("AdsController/RewardedLoading"));

}

TEST_F(FrontendAdsTest, TakingAVehicleShowsTheDelayedInterstitial) {
  MenuWithAdsReady();
  Tap(std::string(kMenu) + "/Play");
  Tap(std::string(kGarage) + "/Card/Select");
  EXPECT_TRUE(Active("AdsController/LoadingScreen"));
  EXPECT_EQ(Events().back(), "Garagenext");
  // Nothing may show 1.9 s after the tap, and the ad must be up at 2.1 s, which pins the delay to
  // about 2 s.
  RealSeconds(1.9);
  EXPECT_EQ(OnScreen(), "");
  RealSeconds(0.2);
  EXPECT_EQ(OnScreen(), "admob");
  Tap("AdOverlay/FullScreen/Close");
  RealSeconds(4);
  EXPECT_FALSE(Active("AdsController/LoadingScreen"));
  EXPECT_TRUE(Active(kLevels));
}

TEST_F(FrontendAdsTest, LevelScreenVideoOpensTheNextLevel) {
  MenuWithAdsReady();
  Tap(std::string(kMenu) + "/Play");
  Tap(std::string(kGarage) + "/Card/Select");
  RealSeconds(2.1);
  // The interstitial from taking the vehicle has to be closed and its loading screen given time to
  // go before the level screen can be tapped.
  Tap("AdOverlay/FullScreen/Close");
  RealSeconds(4.5);
  ASSERT_EQ(store().GetInt("Mode1Pref"), 0);
  Tap(std::string(kLevels) + "/UnlockNext");
  RealSeconds(3.1);
  WatchToTheEnd();
  // The stored value goes from 0 to 1 while the event names level 2, so the value is one less than
  // the level just opened.
  EXPECT_EQ(store().GetInt("Mode1Pref"), 1);
  EXPECT_EQ(Events().back(), "Lvl2-UnlockedWatchVideo");
}

}  // namespace
