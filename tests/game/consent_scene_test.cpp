/*
 * Plays the consent scene frame by frame with simulated taps and checks what reaches the screen,
 * the settings store, the analytics and the recorded device calls. The stored FirstTimePrivacy
 * value splits the tests: left unset, the privacy card waits for a tap; set to 1 beforehand, the
 * loading panel shows at once. The timed waits are checked shortly before and shortly after they
 * end.
 */
#include <gtest/gtest.h>

#include "engine/ui/slider.h"
#include "game/frontend/frontend_scenes.h"
#include "game/frontend/privacy_script.h"
#include "game/frontend/tip_text.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::FrontendTest;

namespace {

class ConsentTest : public FrontendTest {
protected:
  // Called by the tests themselves and not from SetUp, so that a test can first store what the
  // scene is to find at launch.
  void Start() {
    world().LoadScene(kConsentScene);
    Frames(2);  // loaded at the end of the first, started in the second
  }
  static constexpr const char* kAccept = "Canvas/Safe/Area/Privacy/Card/Accept";
  static constexpr const char* kPolicy = "Canvas/Safe/Area/Privacy/Card/Policy";
};

TEST_F(ConsentTest, FirstLaunchWaitsForAcceptanceThenLoadsTheMenuSixSecondsLater) {
  Start();
  EXPECT_TRUE(Active("Canvas/Safe/Area/Privacy"));
  EXPECT_FALSE(Active("Canvas/Loading"));
  EXPECT_TRUE(rt->recordedDevices.screenKeptOn);
  EXPECT_FALSE(rt->recordedDevices.vsync);
  Run(30);
  EXPECT_EQ(world().activeSceneIndex(), kConsentScene);  // nothing loads by itself
  Tap(kAccept);
  EXPECT_EQ(store().GetInt("FirstTimePrivacy"), 1);
  EXPECT_TRUE(Active("Canvas/Loading"));
  // 5.9 s is still inside the six-second wait; the next 0.5 s brings it to 6.4 s, which leaves 0.4
  // s for the load.
  Run(5.9);
  EXPECT_EQ(world().activeSceneIndex(), kConsentScene);
  Run(0.5);  // the wait ends, then the background load takes a few frames
  EXPECT_EQ(world().activeSceneIndex(), kMenuScene);
  // The whole list is compared, so an extra or reordered event fails as well as a missing one.
  std::vector<std::string> want = {"GameStarted", "PrivacyPolicyAccept", "MainMenu"};
  EXPECT_EQ(Events(), want);
}

TEST_F(ConsentTest, LaterLaunchShowsLoadingAndMovesOnAfterEightSeconds) {
  store().SetInt("FirstTimePrivacy", 1);
  store().SetInt("TotalCoins", 4200);
  Start();
  EXPECT_FALSE(Active("Canvas/Safe/Area/Privacy"));
  EXPECT_TRUE(Active("Canvas/Loading"));
  EXPECT_EQ(Label("Canvas/Loading/Coins/Amount"), "4200");
  EXPECT_EQ(Label("Canvas/Loading/Tip").rfind("Tip: ", 0), 0u);
  Run(7.9);
  EXPECT_EQ(world().activeSceneIndex(), kConsentScene);
  // 7.9 of 8 s is 98.75 %, shown rounded.
  EXPECT_EQ(Label("Canvas/Loading/Percent"), "99%");  // the bar follows the wait
  Run(0.5);
  EXPECT_EQ(world().activeSceneIndex(), kMenuScene);
}

TEST_F(ConsentTest, PolicyLinkOpensThePageEachTimeWithoutStoringConsent) {
  Start();
  Tap(kPolicy);
  Tap(kPolicy);
  ASSERT_EQ(rt->recordedDevices.opened.size(), 2u);
  EXPECT_EQ(rt->recordedDevices.opened[0], DefaultFrontendSettings(world()).privacyPage);
  EXPECT_EQ(rt->analytics.Count("PrivacyPolicyClicked"), 2u);
  EXPECT_EQ(store().GetInt("FirstTimePrivacy"), 0);
  EXPECT_TRUE(Active("Canvas/Safe/Area/Privacy"));
}

TEST_F(ConsentTest, PolicyLinkOtherThanAWebAddressIsNotOpened) {
  Start();
  auto& privacy = Get<PrivacyScript>("ConsentInterface");
  // The link is replaced and GoToURL called directly. The count of 5 below is the length of this
  // list, so the two change together.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "--help", ""}) {
    privacy.policyLink = bad;
    privacy.GoToURL();
  }
  EXPECT_TRUE(rt->recordedDevices.opened.empty());
  EXPECT_EQ(rt->analytics.Count("PrivacyPolicyClicked"), 5u);  // the tap itself still counts
}

TEST_F(ConsentTest, CoinLabelFollowsTheStoredTotalWithinOneSecond) {
  store().SetInt("FirstTimePrivacy", 1);
  Start();
  EXPECT_EQ(Label("Canvas/Loading/Coins/Amount"), "0");
  store().SetInt("TotalCoins", 777);  // changed elsewhere
  Run(1.0);
  EXPECT_EQ(Label("Canvas/Loading/Coins/Amount"), "777");
}

TEST_F(ConsentTest, LoadingPercentRoundsTheSliderValue) {
  store().SetInt("FirstTimePrivacy", 1);
  Start();
  auto& tips = Get<TipText>("Canvas/Loading");
  // 45.6 gives 46 and 99.4 gives 99, so the label rounds to the nearest whole percent, neither
  // always up nor always down.
  const std::pair<float, const char*> cases[] = {{0.456f, "46%"}, {0.0f, "0%"}, {1.0f, "100%"}, {0.994f, "99%"}};
  for (auto [value, text] : cases) {
    tips.loadingSlider->SetValue(value);
    EXPECT_EQ(tips.loadingText->text, text) << value;
  }
}

}  // namespace
