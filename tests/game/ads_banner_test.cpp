#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/banner_disable.h"
#include "tests/game/ads_fixture.h"

using namespace game;
using testing_support::AdsTest;

namespace {

class AdsBannerTest : public AdsTest {
protected:
  // The stand-in's placeholder of this kind ("banner" or "medium rectangle"), if any.
  engine::Object* Placeholder(const std::string& kind) {
    engine::Object* root = world().Find("AdOverlay");
    if (!root) return nullptr;
    for (std::size_t i = 0; i < root->childCount(); ++i) {
      engine::Object* b = root->child(i);
      // A destroyed placeholder can remain in the tree until the frame ends, so those already
      // marked are passed over to avoid finding an old one.
      if (b->destroying() || b->name.rfind("Banner", 0) != 0) continue;
      engine::Object* label = b->Find("Label");
      auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
      // The space or newline after the kind makes the whole word match, not just the beginning of
      // a longer one.
      if (text && (text->text.rfind("AdMob test ad: " + kind + " ", 0) == 0 ||
                   text->text.rfind("AdMob test ad: " + kind + "\n", 0) == 0))
        return b;
    }
    return nullptr;
  }
  bool Visible(const std::string& kind) {
    engine::Object* b = Placeholder(kind);
    // False both when no such placeholder exists and when it exists but is inactive; tests that
    // need to tell these apart call Placeholder directly.
    return b && b->activeSelf();
  }
};

TEST_F(AdsBannerTest, StartupShowsTheBannerAndLoadsTheMediumRectangleHidden) {
  AdsController& a = Started();
  EXPECT_TRUE(Visible("banner"));
  EXPECT_FALSE(Visible("medium rectangle"));
  EXPECT_TRUE(Shown(a._BannerSpaceTop));  // the banner sits at the top
  // The placeholder has the banner's size at two canvas units per dp, at its anchor.
  auto* rect = Placeholder("banner")->GetComponent<engine::RectTransform>();
  // 320 by 50 dp at two units each. The medium rectangle below is 300 by 250 dp, so 600 by 500.
  EXPECT_EQ(rect->sizeDelta, glm::vec2(640, 100));
  // Anchor y runs downwards here: 0 is the top edge and 1 the bottom, as the position table
  // further down also shows.
  EXPECT_EQ(rect->anchorMin, glm::vec2(0.5f, 0.0f));
  EXPECT_EQ(Placeholder("medium rectangle")->GetComponent<engine::RectTransform>()->sizeDelta, glm::vec2(600, 500));
  EXPECT_EQ(Count("Banner ad loaded."), 1);
  EXPECT_EQ(Count("Nativebanner ad loaded."), 1);
  EXPECT_EQ(Count("Banner ad received a paid event. (currency: USD, value: 1500"), 1);
}

TEST_F(AdsBannerTest, MediumRectangleOfflineShowsTheGamesOwnAndLeavesTheBanner) {
  AdsController& a = Started();
  // Set after startup, so the ads are already loaded and only the call that follows sees the lost
  // connection.
  device().reachability = engine::NetworkReachability::NotReachable;
  a.ShowBannerNative();
  EXPECT_TRUE(Shown(a._CPNativeAd));
  EXPECT_TRUE(Shown(a._NativeSpace));
  EXPECT_TRUE(Visible("banner"));  // not hidden
  EXPECT_TRUE(Shown(a._BannerSpaceTop));
}

TEST_F(AdsBannerTest, MediumRectangleOnlineReplacesTheBannerAndHidingBringsItBack) {
  AdsController& a = Started();
  a.ShowBannerNative();
  EXPECT_TRUE(Visible("medium rectangle"));
  EXPECT_TRUE(Shown(a._NativeSpace));
  EXPECT_FALSE(Shown(a._CPNativeAd));
  EXPECT_FALSE(Visible("banner"));
  EXPECT_FALSE(Shown(a._BannerSpaceTop));
  EXPECT_FALSE(Shown(a._BannerSpaceLeft));
  a.HideBannerNative();
  EXPECT_FALSE(Visible("medium rectangle"));
  EXPECT_FALSE(Shown(a._NativeSpace));
  EXPECT_TRUE(Visible("banner"));
  EXPECT_TRUE(Shown(a._BannerSpaceTop));
}

TEST_F(AdsBannerTest, HidingTheMediumRectangleOnAnExcludedDeviceOnlyHidesItsPlace) {
  device().apiLevel = 27;
  // API level 27 alone doesn't exclude a device, as the full-screen tests show; the low memory
  // does it here. Both values are set before startup so that the controller sees them.
  device().memoryMB = 512;
  AdsController& a = Started();
  ASSERT_FALSE(a.DeviceInculdeExculde_Flag);
  a.ShowBannerNative();
  ASSERT_TRUE(Shown(a._CPNativeAd));
  a.HideBannerNative();
  EXPECT_FALSE(Shown(a._NativeSpace));
  EXPECT_FALSE(Shown(a._CPNativeAd));
  EXPECT_FALSE(Shown(a._BannerSpaceTop));  // no ShowBanner followed
  EXPECT_FALSE(a.bannerView);
}

TEST_F(AdsBannerTest, BannerPositionMovesTheBannerAndPicksTheSpacer) {
  struct Case {
    BannerPosition to;
    bool top, left;  // spacers after the move, from top on / left off
    glm::vec2 anchor;
  };
  const Case cases[] = {
      {BannerPosition::TopLeft, false, true, {0, 0}},
      {BannerPosition::Bottom, true, false, {0.5f, 1}},  // other positions keep the spacers
      {BannerPosition::Top, true, false, {0.5f, 0}},
      {BannerPosition::BottomRight, true, false, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.to));
    // Replaces the whole runtime, so references from the previous case dangle and the controller
    // has to be fetched again afterwards.
    Fresh();
    AdsController& a = Started();
    ASSERT_TRUE(Shown(a._BannerSpaceTop));
    // TopLeft swaps the top spacer for the left one, while Bottom and BottomRight move only the
    // anchor and leave the top spacer on.
    a.ChangeBannerPosition(c.to);
    EXPECT_EQ(a._BannerPostions, c.to);
    EXPECT_EQ(Shown(a._BannerSpaceTop), c.top);
    EXPECT_EQ(Shown(a._BannerSpaceLeft), c.left);
    EXPECT_EQ(Placeholder("banner")->GetComponent<engine::RectTransform>()->anchorMin, c.anchor);
  }
}

TEST_F(AdsBannerTest, PositionChangedBeforeStartupIsUsedByTheFirstBanner) {
  AdsController& a = ads();
  // After one frame the controller exists but has no banner view yet, so the new position can only
  // be stored for the first banner.
  Frames(1);
  a.ChangeBannerPosition(BannerPosition::TopLeft);
  EXPECT_FALSE(a.bannerView);
  Seconds(4);
  ASSERT_TRUE(Placeholder("banner"));
  EXPECT_EQ(Placeholder("banner")->GetComponent<engine::RectTransform>()->anchorMin, glm::vec2(0, 0));
}

TEST_F(AdsBannerTest, HideBannerWithoutConnectionHidesOnlyTheSpacers) {
  AdsController& a = Started();
  device().reachability = engine::NetworkReachability::NotReachable;
  a.HideBanner();
  EXPECT_FALSE(Shown(a._BannerSpaceTop));
  EXPECT_TRUE(Visible("banner"));
}

TEST_F(AdsBannerTest, FailedBannerLoadIsLoggedAndNotRetried) {
  // Has to be set before startup, because that is when the first banner is requested.
  admob().settings.loadError = "nofill";
  AdsController& a = Started();
  EXPECT_EQ(Count("Banner ad failed to load with error: Code: 3, Domain: com.google.android.gms.ads, Message: No fill."),
            1);
  int failed = 0;
  // Added after the first failure, so it would count only a second one; zero shows that ShowBanner
  // made no new request.
  a.OnAdFailedToLoadEvent.AddListener([&] { ++failed; });
  auto view = a.bannerView;
  a.ShowBanner();  // shows the empty view again, no new request
  Seconds(2);
  EXPECT_EQ(a.bannerView, view);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(Visible("banner"));
}

TEST_F(AdsBannerTest, TappingTheBannerOpensItOnTheFrameLoop) {
  AdsController& a = Started();
  a.ChangeBannerPosition(BannerPosition::TopLeft);
  // Turned off by hand so that its return further down can only come from the opening event.
  a._BannerSpaceLeft->SetActive(false);
  int opened = 0, closed = 0;
  a.OnAdOpeningEvent.AddListener([&] { ++opened; });
  a.OnAdClosedEvent.AddListener([&] { ++closed; });
  // The click is logged in the first frame, and the listeners run in the second, hence the two
  // separate Frames(1) calls.
  Placeholder("banner")->GetComponent<engine::Button>()->onClick.Invoke();
  Frames(1);
  EXPECT_EQ(Count("Banner ad opening."), 1);
  EXPECT_EQ(opened, 0);  // queued for the next frame
  Frames(1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(Shown(a._BannerSpaceLeft));  // the opening applies the spacer rule
  Seconds(1.5);
  EXPECT_EQ(Count("Banner ad closed."), 1);
  EXPECT_EQ(closed, 1);
}

TEST_F(AdsBannerTest, BannerDisableEmptiesEveryPlaceAndBringsTheMediumRectangleBack) {
  struct Case {
    const char* name;
    bool online;
  };
  for (Case c : {Case{"online", true}, Case{"offline", false}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    AdsController& a = Started();
    // Goes offline only after startup, so both cases begin with the same loaded ads and visible
    // banner.
    if (!c.online) device().reachability = engine::NetworkReachability::NotReachable;
    // Building the active object triggers the hiding, and deactivating it further down triggers
    // the return of the medium rectangle.
    engine::Object& o = world().Build("NoBanners", [](engine::Object& obj) { obj.AddComponent<bannerDisable>(); });
    EXPECT_FALSE(Visible("medium rectangle"));
    EXPECT_FALSE(Shown(a._CPNativeAd));
    EXPECT_FALSE(Shown(a._NativeSpace));
    EXPECT_FALSE(Shown(a._BannerSpaceTop));
    EXPECT_EQ(Visible("banner"), !c.online);  // offline the view itself is not touched
    o.SetActive(false);
    // The native space returns in both cases, but what fills it differs: the network's ad when
    // online, the game's own when offline. The top spacer stays off, since the medium rectangle
    // takes the banner's turn.
    EXPECT_EQ(Visible("medium rectangle"), c.online);
    EXPECT_EQ(Shown(a._CPNativeAd), !c.online);
    EXPECT_TRUE(Shown(a._NativeSpace));
    EXPECT_FALSE(Shown(a._BannerSpaceTop));
    if (c.online) {
      EXPECT_FALSE(Visible("banner"));
    }
  }
}

}  // namespace
