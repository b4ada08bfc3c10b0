/*
 * Follows interstitial and rewarded ads from the request to the closing, for both AdMob and Pulse.
 * A test starts the controller, asks for an ad, runs frames for a set number of real seconds and
 * closes the overlay by hand. Results are read from the activity counters, the log lines, the time
 * scale and the loading panels. Rewarded ads and the interstitial with loading first show a panel
 * for a fixed delay, so the checks sit just before and just after that moment.
 */
#include <gtest/gtest.h>

#include "engine/ads/ad_activity.h"
#include "tests/game/ads_fixture.h"

using namespace game;
using testing_support::AdsTest;

namespace {

class AdsFullScreenTest : public AdsTest {
protected:
  int Activity(const std::string& key) { return rt->adActivity->Count(key); }
  // A fixture member, so Fresh() doesn't reset it; tests that loop over cases set it back to 0
  // themselves.
  int rewards = 0;
  AdsController& StartedWithReward() {
    AdsController& a = Started();
    // Replace rather than AddListener, so this counter is the event's only listener and a reward
    // counts once.
    a.OnUserEarnedRewardEvent.Replace([this] { ++rewards; });
    return a;
  }
  std::string OnScreen() { return rt->adActivity->onScreen; }
};

TEST_F(AdsFullScreenTest, InterstitialComesFromAdmobFirstAndIsRequestedAgainAfterClosing) {
  AdsController& a = Started();
  ASSERT_TRUE(a.interstitial->IsLoaded());
  // Both networks have an ad ready, so the one that appears shows the order of preference and not
  // mere availability. The Pulse ad must still be loaded afterwards.
  ASSERT_TRUE(a.PulseIntersialHandler);
  a.CompleteAds();
  Frames(1);
  EXPECT_EQ(OnScreen(), "admob");
  EXPECT_TRUE(a.PulseIntersialHandler);
  EXPECT_EQ(Count("Interstitial ad opening."), 1);
  EXPECT_EQ(Count("Interstitial ad received a paid event. (currency: USD, value: 1500"), 1);
  EXPECT_EQ(world().timeScale(), 1.0);  // an interstitial leaves the game running
  Seconds(1);
  overlay().CloseFullScreen();
  Frames(2);
  EXPECT_EQ(Count("Interstitial ad closed."), 1);
  // One request from startup and one made after the ad closed.
  EXPECT_EQ(Activity("admob interstitial request"), 2);
  EXPECT_EQ(world().timeScale(), 1.0);
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdsFullScreenTest, PulseInterstitialIsTheFallbackExceptOnApiLevel27) {
  for (int api : {27, 30}) {
    SCOPED_TRACE(api);
    Fresh();
    device().apiLevel = api;  // plenty of memory, model not listed: not excluded
    // Leaves AdMob without an interstitial, so CompleteAds has to choose between Pulse and showing
    // nothing.
    admob().settings.loadError = "nofill";
    AdsController& a = Started();
    ASSERT_TRUE(a.DeviceInculdeExculde_Flag);
    ASSERT_TRUE(a.PulseIntersialHandler);
    // Taken after startup as a baseline, so the check below counts only what CompleteAds adds.
    int requests = Activity("admob interstitial request");
    ClearLines();
    a.CompleteAds();
    Frames(2);
    if (api == 27) {
      EXPECT_EQ(Count("Interstitial ad is not ready yet."), 1);
      EXPECT_EQ(Activity("admob interstitial request"), requests + 1);
      EXPECT_TRUE(a.PulseIntersialHandler);
      EXPECT_EQ(OnScreen(), "");
    } else {
      EXPECT_EQ(Count("OnPulseAdsShowStart"), 1);
      EXPECT_EQ(OnScreen(), "pulse");
      EXPECT_FALSE(a.PulseIntersialHandler);
      EXPECT_EQ(Activity("pulse placement request"), 3);  // loaded again at once
      // Pulse stops game time during its ad, whereas an AdMob interstitial leaves the time scale
      // alone.
      EXPECT_EQ(world().timeScale(), 0.0);
    }
  }
}

TEST_F(AdsFullScreenTest, PulseInterstitialCompletingPutsTheTimeScaleBackToOneEvenIfPausedBefore) {
  admob().settings.loadError = "nofill";
  AdsController& a = StartedWithReward();
  // The pause is lost here: the scale ends at 1 and not at the 0 set before. With AdMob, the last
  // check of InterstitialWithLoadingRunsOnRealTime finds the pause kept.
  world().SetTimeScale(0);  // the player paused
  a.CompleteAds();
  Seconds(6);
  overlay().CloseFullScreen();
  Frames(1);
  EXPECT_EQ(Count("OnPulseAdsShowComplete COMPLETED"), 1);
  EXPECT_EQ(world().timeScale(), 1.0);
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdsFullScreenTest, AdmobRewardedVideoPaysWhenWatchedAndNothingWhenClosedEarly) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    Fresh();
    rewards = 0;
    AdsController& a = StartedWithReward();
    a.ShowWatchVideoAD("Admob");
    EXPECT_TRUE(Shown(a._RewardedLoading));
    // The loading panel comes first and the video follows after 3 s, so 3.1 s is just past the
    // change.
    Seconds(3.1);
    EXPECT_EQ(OnScreen(), "admob");
    // 5.5 s is long enough to earn the reward and 2 s is not; everything else, including the new
    // request after closing, is the same in both cases.
    Seconds(watched ? 5.5 : 2);
    overlay().CloseFullScreen();
    Frames(3);
    EXPECT_EQ(rewards, watched ? 1 : 0);
    EXPECT_EQ(Count("User earned Reward ad reward: 10"), watched ? 1 : 0);
    EXPECT_EQ(Count("Reward ad closed."), 1);
    EXPECT_FALSE(Shown(a._RewardedLoading));
    EXPECT_EQ(Activity("admob rewarded request"), 2);
    EXPECT_EQ(world().timeScale(), 1.0);
  }
}

TEST_F(AdsFullScreenTest, PulseRewardedVideoPaysOnlyWhenCompleted) {
  struct Case {
    const char* name;
    double watch;
    bool unknown;
    int rewards;
    const char* line;
  };
  // The undetermined case watches for the same 5.5 s as the completed one, so only the reported
  // state withholds the reward.
  const Case cases[] = {
      {"completed", 5.5, false, 1, "OnPulseAdsShowComplete COMPLETED"},
      {"skipped", 1.0, false, 0, "OnPulseAdsShowComplete SKIPPED"},
      {"undetermined", 5.5, true, 0, "OnPulseAdsShowComplete UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    rewards = 0;
    pulse().settings.unknownCompletion = c.unknown;
    AdsController& a = StartedWithReward();
    a.ShowWatchVideoAD("Pulse");
    Seconds(3.1);
    EXPECT_EQ(world().timeScale(), 0.0);
    // Showing the ad uses up the loaded one; a fresh one is in place by the end of the case.
    EXPECT_FALSE(a.PulseRewardedHandler);
    Seconds(c.watch);
    overlay().CloseFullScreen();
    Frames(1);
    EXPECT_EQ(Count(c.line), 1);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(Count("rewared Player"), c.rewards);
    EXPECT_FALSE(Shown(a._RewardedLoading));
    EXPECT_EQ(world().timeScale(), 1.0);
    Seconds(1.5);
    EXPECT_TRUE(a.PulseRewardedHandler);  // loaded again right after the show
  }
}

TEST_F(AdsFullScreenTest, RewardedShowWithNothingOnScreenTakesThePanelDown) {
  struct Case {
    const char* name;
    const char* selector;
    bool admobLoaded;
    const char* line;
  };
  // In the second case AdMob does have a video ready, so the empty screen comes from the selector
  // matching neither network.
  const Case cases[] = {
      {"no AdMob video", "Admob", false, "Rewarded ad is not ready yet."},
      {"no network matched", "Unity", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    rewards = 0;
    if (!c.admobLoaded) admob().settings.loadError = "network";
    AdsController& a = StartedWithReward();
    int requests = Activity("admob rewarded request");
    a.ShowWatchVideoAD(c.selector);
    // 2.9 s and then 0.2 s more bracket the 3 s delay: the panel is still up before it and gone
    // after it, even though no ad appeared.
    Seconds(2.9);
    EXPECT_TRUE(Shown(a._RewardedLoading));
    Seconds(0.2);
    EXPECT_FALSE(Shown(a._RewardedLoading));
    EXPECT_EQ(OnScreen(), "");
    if (c.line) {
      EXPECT_EQ(Count(c.line), 1);
      EXPECT_EQ(Activity("admob rewarded request"), requests + 1);
    }
    // Gives a late reward time to arrive before the count is checked.
    Seconds(3);
    EXPECT_EQ(rewards, 0);
  }
}

TEST_F(AdsFullScreenTest, RewardedShowFailuresTakeThePanelDown) {
  // Loading still works and only showing fails, so the controller gets as far as the show call
  // before the error comes back.
  admob().settings.showFails = true;
  pulse().settings.showFails = true;
  AdsController& a = StartedWithReward();
  int failed = 0;
  a.OnAdFailedToShowEvent.AddListener([&] { ++failed; });
  a.ShowWatchVideoAD("Admob");
  Seconds(3.2);
  EXPECT_FALSE(Shown(a._RewardedLoading));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(Count("Reward ad failed to show with error: Code: 0, Domain: com.google.android.gms.ads, Message: Internal "
                  "error while showing the ad."),
            1);
  // Runs on the same controller after the AdMob failure, so it also shows that one failed ad
  // doesn't block the next request.
  a.ShowWatchVideoAD("Pulse");
  Seconds(3.2);
  EXPECT_FALSE(Shown(a._RewardedLoading));
  EXPECT_EQ(Count("OnPulseAdsShowFailure"), 1);
  EXPECT_EQ(world().timeScale(), 1.0);
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdsFullScreenTest, InterstitialWithLoadingRunsOnRealTime) {
  AdsController& a = Started();
  // Game time stands still, so the 2 s wait for the ad can only pass on real time.
  world().SetTimeScale(0);
  a.ShowInterstitialWithLoading();
  EXPECT_TRUE(Shown(a._LoadingScreen));
  Seconds(1.9);
  EXPECT_EQ(OnScreen(), "");
  Seconds(0.2);
  EXPECT_EQ(OnScreen(), "admob");
  overlay().CloseFullScreen();
  // The panel outlasts the ad: it comes down about 6 s after the call, or 4 s after the ad
  // appeared, although the ad was closed long before.
  Seconds(3.8);
  EXPECT_TRUE(Shown(a._LoadingScreen));
  Seconds(0.2);
  EXPECT_FALSE(Shown(a._LoadingScreen));
  EXPECT_EQ(world().timeScale(), 0.0);  // the pause before the ad is kept
}

TEST_F(AdsFullScreenTest, ShowInterstitialDoesNotFallBackToPulse) {
  admob().settings.loadError = "nofill";
  AdsController& a = Started();
  // Makes sure a Pulse ad was there to fall back on, so the empty screen shows that
  // ShowInterstitial doesn't use it, unlike CompleteAds.
  ASSERT_TRUE(a.PulseIntersialHandler);
  a.ShowInterstitial();
  Frames(2);
  EXPECT_EQ(Count("Interstitial ad is not ready yet."), 1);
  EXPECT_EQ(OnScreen(), "");
  EXPECT_TRUE(a.PulseIntersialHandler);
}

}  // namespace
