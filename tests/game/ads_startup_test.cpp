/*
 * Follows the ads controller from its creation through the start of both networks to the first ad
 * requests, on devices and networks that behave well or badly. Device and network settings are
 * made before the controller is asked for. ads() hands it over with startup still ahead, so its
 * fields can be set before the first frame, while Started() returns it with startup behind it.
 * AdMob's completion opens the way to the timed requests, and Pulse comes last in that row. The
 * checks read the controller's fields, the activity counts and the log.
 */
#include <gtest/gtest.h>

#include "engine/ads/ad_activity.h"
#include "game/ads/ads_template.h"
#include "tests/game/ads_fixture.h"

using namespace game;
using testing_support::AdsTest;

namespace {

class AdsStartupTest : public AdsTest {
protected:
  int Activity(const std::string& key) { return rt->adActivity->Count(key); }
};

// `testAd` goes to the controller, while the level, model and memory go to the device; `excluded`
// is the expected outcome.
struct ExclusionCase {
  const char* name;
  bool testAd;
  std::optional<int> api;
  const char* model;
  int memoryMB;
  bool excluded;
};

// Exclusion needs API level 27 exactly, test mode off, and either a listed model or less than 600
// MB. So 599 MB is out and 600 MB is in, and the model must match letter for letter.
TEST_F(AdsStartupTest, DeviceExclusionOnlyOnApiLevel27ByModelOrMemory) {
  const ExclusionCase cases[] = {
      {"listed model, plenty of memory", false, 27, "SM-J260G", 4096, true},
      {"unlisted model, 512 MB", false, 27, "Pixel 2", 512, true},
      {"599 MB", false, 27, "Pixel 2", 599, true},
      {"600 MB", false, 27, "Pixel 2", 600, false},
      {"API 28, listed, 512 MB", false, 28, "SM-J260G", 512, false},
      {"listed name in other letter case", false, 27, "sm-j260g", 4096, false},
      {"test mode excludes nothing", true, 27, "SM-J260G", 512, false},
  };
  for (const ExclusionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    device().apiLevel = c.api;
    device().model = c.model;
    device().memoryMB = c.memoryMB;
    // The controller exists now but has not run a frame, so the two fields set next are in place
    // when startup reads them.
    AdsController& a = ads();
    a.TestAD = c.testAd;
    a.ExculdeDevicesList = {"Nokia 1", "SM-J260G"};
    Seconds(4);
    EXPECT_EQ(a.DeviceInculdeExculde_Flag, !c.excluded);
    // In test mode the level is not recorded and the field stays empty.
    EXPECT_EQ(a._API_Level, c.testAd ? "" : std::to_string(*c.api));
    EXPECT_EQ(a.DeviceModel, c.model);
    // An excluded device requests no AdMob ad at all, but Pulse Ads still starts.
    EXPECT_EQ(static_cast<bool>(a.bannerView), !c.excluded);
    EXPECT_EQ(static_cast<bool>(a.rewardedAd), !c.excluded);
    EXPECT_TRUE(pulse().IsInitialized());
    EXPECT_TRUE(a.PulseRewardedHandler);
  }
}

TEST_F(AdsStartupTest, TestModeUsesTheTestUnitsAndStartsPulseInTestMode) {
  AdsController& a = ads();
  a.TestAD = true;
  // Set by hand because test mode swaps the AdMob units and the Pulse game ID, while this
  // placement name has to come through as it was.
  a.PulseRewardedID = "rewardedVideo";
  Seconds(4);
  EXPECT_EQ(a.BannerID, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(a.NativeBannerID, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(a.InterstitialID, "ca-app-pub-3940256099942544/1033173712");
  EXPECT_EQ(a.RewardedVideoID, "ca-app-pub-3940256099942544/5224354917");
  EXPECT_EQ(a.PulseID, "1234567");
  EXPECT_EQ(a.PulseRewardedID, "rewardedVideo");
  EXPECT_EQ(pulse().gameId(), "1234567");
  EXPECT_TRUE(pulse().testMode());
}

TEST_F(AdsStartupTest, InitializationCompleteIsWrittenOnTheNetworkThreadAndAgainOnTheNextFrame) {
  AdsController& a = ads();
  const auto main = std::this_thread::get_id();
  // Bounds the wait to 120 frames: if the line is not written, the check after the loop fails and
  // the test doesn't hang.
  int frames = 0;
  while (Count("Initialization complete.") == 0 && frames++ < 120) Frames(1);
  ASSERT_EQ(Count("Initialization complete."), 1);
  EXPECT_FALSE(a.isAdmobInitialized);  // the frame-loop half has not run yet
  Frames(1);
  EXPECT_EQ(Count("Initialization complete."), 2);
  EXPECT_TRUE(a.isAdmobInitialized);
  // Raw() entries carry the thread that wrote them, which the text alone can't tell. The first
  // line must come from another thread and the second from this one.
  std::vector<std::thread::id> threads;
  for (const auto& l : Raw())
    if (l.text == "Initialization complete.") threads.push_back(l.thread);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_NE(threads[0], main);
  EXPECT_EQ(threads[1], main);
}

TEST_F(AdsStartupTest, StartupRequestsRunInOrderAndWaitWhileTheTimeScaleIsZero) {
  AdsController& a = ads();
  while (!a.isAdmobInitialized) Frames(1);
  // Stopped right after AdMob is ready and before the first request. Five seconds then pass
  // without game time moving, so the request count must stay at 0.
  world().SetTimeScale(0);
  Seconds(5);
  EXPECT_EQ(Activity("admob banner request"), 0);
  world().SetTimeScale(1);
  // Requests 0.3 s of game time apart; each look is half a pause after one is due.
  Seconds(0.45);
  // Requests are due at 0.3, 0.6, 0.9, 1.2 and 1.5 s, and the looks come at 0.45, 0.75, 1.05, 1.35
  // and 1.65 s. Each look therefore finds one new step done and the next one still to come.
  EXPECT_EQ(Activity("admob banner request"), 1);
  EXPECT_EQ(Activity("admob interstitial request"), 0);
  Seconds(0.3);
  EXPECT_EQ(Activity("admob interstitial request"), 1);
  EXPECT_EQ(Activity("admob rewarded request"), 0);
  Seconds(0.3);
  EXPECT_EQ(Activity("admob rewarded request"), 1);
  EXPECT_EQ(Activity("admob banner request"), 1);
  Seconds(0.3);
  EXPECT_EQ(Activity("admob banner request"), 2);  // the medium rectangle, hidden at once
  EXPECT_EQ(Activity("pulse network initialize"), 0);
  Seconds(0.3);
  EXPECT_EQ(Activity("pulse network initialize"), 1);
  // Time for Pulse to finish initializing and load both its ads; none of the startup loads may
  // open one by itself.
  Seconds(2);
  EXPECT_EQ(Count("Pulse Ads initialization complete."), 1);
  EXPECT_TRUE(a.PulseIntersialHandler);
  EXPECT_TRUE(a.PulseRewardedHandler);
  EXPECT_FALSE(overlay().fullScreenOpen());
}

TEST_F(AdsStartupTest, SecondControllerDestroysItselfAndTheFirstKeepsItsAds) {
  AdsController& first = Started();
  // Kept to compare later: the same view afterwards shows that the second controller neither
  // replaced nor dropped the first one's banner.
  auto banner = first.bannerView;
  ASSERT_TRUE(banner);
  world().Instantiate(AdsControllerTemplate());  // its copy may be gone once this returns
  Frames(1);
  int controllers = 0;
  for (engine::Object* r : world().roots()) controllers += r->name == "AdsController";
  EXPECT_EQ(controllers, 1);
  EXPECT_EQ(AdsController::instance.get(), &first);
  EXPECT_EQ(first.bannerView, banner);
  EXPECT_TRUE(first.object().keptAcrossLoads());
}

TEST_F(AdsStartupTest, InstanceMakesOneControllerFromTheTemplate) {
  // Must be empty here, or the first call below would return an existing controller and the
  // template would go untested.
  ASSERT_FALSE(AdsController::instance);
  AdsController* a = AdsController::Instance(world());
  AdsController* b = AdsController::Instance(world());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  int controllers = 0;
  for (engine::Object* r : world().roots()) controllers += r->name == "AdsController";
  EXPECT_EQ(controllers, 1);
  // The template has to link these objects itself, since no scene has been loaded that could
  // supply them.
  EXPECT_TRUE(a->_LoadingScreen && a->_RewardedLoading && a->_CPBannerAd && a->_CPNativeAd && a->_NativeSpace &&
              a->_BannerSpaceTop && a->_BannerSpaceLeft);
}

TEST_F(AdsStartupTest, NoVersionClassStopsStartupAndTheRunGoesOnWithoutAds) {
  // The device now reports no API level at all. Startup stops at that point, before AdMob, and
  // Pulse, which comes after it, isn't reached either.
  device().apiLevel.reset();
  AdsController& a = ads();
  Seconds(4);
  EXPECT_FALSE(a.isAdmobInitialized);
  EXPECT_EQ(Activity("admob network initialize"), 0);
  EXPECT_FALSE(pulse().IsInitialized());
  a.ShowBannerNative();  // the banner places fall back to the game's own
  EXPECT_TRUE(Shown(a._CPNativeAd));
}

TEST_F(AdsStartupTest, AdmobThatNeverCompletesLeavesEverythingIdle) {
  // The start is asked for but its completion doesn't arrive. The timed requests and the Pulse
  // start both hang on it, so neither happens.
  admob().settings.initCompletes = false;
  AdsController& a = ads();
  Seconds(6);
  EXPECT_FALSE(a.isAdmobInitialized);
  EXPECT_FALSE(a.bannerView);
  EXPECT_EQ(Activity("pulse network initialize"), 0);
  a.ShowBannerNative();
  EXPECT_TRUE(Shown(a._CPNativeAd));
  EXPECT_TRUE(Shown(a._NativeSpace));
}

TEST_F(AdsStartupTest, PulseInitFailureWritesOneLineAndIsNotRetried) {
  pulse().settings.initSucceeds = false;
  Started();
  Seconds(5);
  EXPECT_EQ(Count("Pulse Ads Initialization Failed: INTERNAL_ERROR - Initialization failed."), 1);
  EXPECT_EQ(Activity("pulse network initialize"), 1);
  // Placements are requested after a successful start, so the failure leaves this count at 0.
  EXPECT_EQ(Activity("pulse placement request"), 0);
}

TEST_F(AdsStartupTest, OfflineAtStartStillStartsBothNetworksButLoadsNothing) {
  // Both networks still initialize without a connection; it is the loading of ads that fails.
  device().reachability = engine::NetworkReachability::NotReachable;
  AdsController& a = Started();
  EXPECT_TRUE(a.isAdmobInitialized);
  EXPECT_FALSE(a.bannerView);
  EXPECT_FALSE(a.interstitial);
  EXPECT_FALSE(a.rewardedAd);
  EXPECT_TRUE(pulse().IsInitialized());
  EXPECT_FALSE(a.PulseRewardedHandler);  // its load failed for want of a connection
}

}  // namespace
