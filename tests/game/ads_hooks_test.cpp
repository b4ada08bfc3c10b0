/*
 * Drives the ad hooks of panels and buttons on a simulated clock and compares what is on screen,
 * locked or paid at chosen moments. Device and network settings come first, because Started()
 * brings the ads controller through startup under whatever is set by then. A test then builds its
 * panel or button into the world, opens or presses it, and lets time run to a point just before or
 * just after a change is due. The rewarded-video tests share one path: press, wait about three
 * seconds, check the network on screen, let the video play, close it and count the payments.
 */
#include <gtest/gtest.h>

#include "engine/ads/ad_activity.h"
#include "engine/platform/device.h"
#include "engine/platform/device_services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ads/ads_template.h"
#include "game/ads/banner_cp.h"
#include "game/ads/banner_random.h"
#include "game/ads/show_ads_on_pannels.h"
#include "game/ads/social_media_sharing.h"
#include "game/ads/watch_video.h"
#include "tests/game/ads_fixture.h"

using namespace game;
using testing_support::AdsTest;

namespace {

class AdsHooksTest : public AdsTest {
protected:
  // Plain pointers to objects built into the world. Where a test loops over cases it calls Fresh()
  // first and then makes a new Panel, so no pointer is carried from one pass to the next.
  struct Panel {
    engine::Object* object;
    ShowAdsOnPannels* hook;
    std::vector<engine::Button*> buttons;
  };
  // A closed panel with two buttons and the hook (one entry of _buttons left empty).
  Panel MakePanel(bool isNative) {
    Panel p{};
    p.object = &world().Build("Panel", [&](engine::Object& o) {
      // Switched off before the hook is added, so the timetable starts when the test opens the
      // panel and not while it is being built.
      o.SetActive(false);
      for (const char* name : {"Next", "Menu"})
        world().Build(name, [&](engine::Object& b) { p.buttons.push_back(&b.AddComponent<engine::Button>()); }, &o);
      p.hook = &o.AddComponent<ShowAdsOnPannels>();
      p.hook->IsNative = isNative;
      // The null sits between the two real buttons: "Menu" gets locked and freed only if the hook
      // carries on past the gap.
      p.hook->_buttons = {p.buttons[0], nullptr, p.buttons[1]};
    });
    return p;
  }
  // Not the opposite of Unlocked(): with one button locked and one free both return false, so a
  // half-done change fails either check.
  bool Locked(const Panel& p) {
    for (auto* b : p.buttons)
      if (b->interactable) return false;
    return true;
  }
  bool Unlocked(const Panel& p) {
    for (auto* b : p.buttons)
      if (!b->interactable) return false;
    return true;
  }
  // Runs frames of dt until `t` real seconds have passed since `start`.
  void Until(double start, double t, double dt) {
    while (world().clock().realTime - start < t - 1e-9) Frames(1, dt);
  }
  // The tests take an empty string to mean that no ad is on screen.
  std::string OnScreen() { return rt->adActivity->onScreen; }
  int Activity(const std::string& key) { return rt->adActivity->Count(key); }
  // A watch-video button whose reward action counts into `paid`.
  WatchVideo& MakeWatchButton(const std::string& name, int& paid) {
    // Filled in while Build() runs. The listener keeps a reference to `paid`, so the caller's
    // counter has to outlive the last reward.
    WatchVideo* w = nullptr;
    world().Build(name, [&](engine::Object& o) {
      o.AddComponent<engine::Button>();
      w = &o.AddComponent<WatchVideo>();
      w->RewadFunction.AddListener([&paid] { ++paid; });
    });
    Frames(1);  // the button is wired before its first frame
    return *w;
  }
  // Fires the click event directly; no pointer input or layout is involved.
  void Press(WatchVideo& w) { w.object().GetComponent<engine::Button>()->onClick.Invoke(); }
};

// The timetable in real seconds from opening: loading panel at 2, interstitial at 5, buttons free
// and banner up at 9.5. Each moment is checked 0.1 s before and after, which leaves room for the
// longest frame step, 1/20 s = 0.05 s.
TEST_F(AdsHooksTest, PanelTimetableHoldsForEveryFrameStep) {
  for (double dt : {1.0 / 60, 1.0 / 30, 1.0 / 20}) {
    SCOPED_TRACE(dt);
    Fresh();
    AdsController& a = Started();
    Panel p = MakePanel(false);
    double start = world().clock().realTime;
    p.object->SetActive(true);
    EXPECT_TRUE(Locked(p));
    // 1.9 s is 114 frames at 1/60 s and 38 at 1/20 s. The tiny allowance in Until() keeps a
    // rounding error in the summed time from adding one frame more.
    Until(start, 1.9, dt);
    EXPECT_FALSE(Shown(a._LoadingScreen));
    Until(start, 2.1, dt);
    EXPECT_TRUE(Shown(a._LoadingScreen));
    Until(start, 4.9, dt);
    EXPECT_EQ(OnScreen(), "");
    Until(start, 5.1, dt);
    EXPECT_EQ(OnScreen(), "admob");  // the interstitial
    // The ad is closed well before 9.5 s, and the panel must still be locked at 9.4 s: the
    // timetable frees the buttons, not the closing of the ad.
    Until(start, 7.0, dt);
    overlay().CloseFullScreen();
    Until(start, 9.4, dt);
    EXPECT_TRUE(Locked(p));
    EXPECT_TRUE(Shown(a._LoadingScreen));
    EXPECT_FALSE(Shown(a._CPBannerAd));
    Until(start, 9.6, dt);
    EXPECT_TRUE(Unlocked(p));
    EXPECT_FALSE(Shown(a._LoadingScreen));
    EXPECT_TRUE(Shown(a._CPBannerAd));
    p.object->SetActive(false);
    EXPECT_FALSE(Shown(a._CPBannerAd));
  }
}

TEST_F(AdsHooksTest, NativePanelSwapsTheBannersAndBackOnClosing) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    Fresh();
    // Set before Started(), so startup itself already runs without a connection.
    if (!online) device().reachability = engine::NetworkReachability::NotReachable;
    AdsController& a = Started();
    Panel p = MakePanel(true);
    p.hook->IsCpBanner = false;
    p.object->SetActive(true);
    Seconds(9.6);
    EXPECT_TRUE(Unlocked(p));  // the same timetable with no ads at all
    EXPECT_FALSE(Shown(a._LoadingScreen));
    EXPECT_TRUE(Shown(a._NativeSpace));
    // The game's own native ad stands in only when offline; the space around it is shown in both
    // cases.
    EXPECT_EQ(Shown(a._CPNativeAd), !online);
    EXPECT_FALSE(Shown(a._CPBannerAd));
    if (online) {
      EXPECT_FALSE(Shown(a._BannerSpaceTop));
    }
    p.object->SetActive(false);
    EXPECT_FALSE(Shown(a._NativeSpace));
    EXPECT_FALSE(Shown(a._CPNativeAd));
    EXPECT_EQ(Shown(a._BannerSpaceTop), online);  // the standard banner comes back
  }
}

TEST_F(AdsHooksTest, PanelClosedMidSequenceTakesTheLoadingPanelDownAndShowsNoAd) {
  AdsController& a = Started();
  Panel p = MakePanel(false);
  p.object->SetActive(true);
  // Three seconds lies between the loading panel (2 s) and the interstitial (5 s), so the sequence
  // is cut while the loading panel is up.
  Seconds(3);
  ASSERT_TRUE(Shown(a._LoadingScreen));
  p.object->SetActive(false);
  EXPECT_FALSE(Shown(a._LoadingScreen));
  EXPECT_TRUE(Unlocked(p));
  // Brings the total to 11 s, past both the interstitial and the 9.5 s end, so a sequence still
  // running after the close would show itself here.
  Seconds(8);
  EXPECT_EQ(OnScreen(), "");
  EXPECT_FALSE(Shown(a._CPBannerAd));
}

TEST_F(AdsHooksTest, WatchVideoPrefersAdmobThenPulse) {
  struct Case {
    const char* name;
    bool admob;    // an AdMob rewarded video is ready
    bool exclude;  // API 27 with little memory
    const char* shown;
  };
  const Case cases[] = {
      {"both ready", true, false, "admob"},
      {"only Pulse", false, false, "pulse"},
      {"only Pulse, excluded device", true, true, "pulse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The failure has to be in place before Started(), since the rewarded video is requested
    // during startup.
    if (!c.admob) admob().settings.loadError = "nofill";
    if (c.exclude) {
      device().apiLevel = 27;
      device().memoryMB = 512;
    }
    Started();
    int paid = 0;
    WatchVideo& w = MakeWatchButton("Watch", paid);
    // Startup has already made Pulse requests, so the check below compares with this count and not
    // with a fixed total.
    int pulseRequests = Activity("pulse placement request");
    Press(w);
    // Just past the three seconds between the press and the video.
    Seconds(3.1);
    EXPECT_EQ(OnScreen(), c.shown);
    if (std::string(c.shown) == "pulse") {
      EXPECT_EQ(Activity("pulse placement request"), pulseRequests + 1);  // loaded again at once
    }
    Seconds(5.5);
    overlay().CloseFullScreen();
    Frames(3);
    EXPECT_EQ(paid, 1);
  }
}

// The video is up 1 + 2.1 = 3.1 s after the first press but only 2.1 s after the second. So the
// first press's wait brings it up, while the reward goes to the button pressed last.
TEST_F(AdsHooksTest, SecondWatchVideoPressIsTheOneThatPays) {
  AdsController& a = Started();
  int paidA = 0, paidB = 0;
  WatchVideo& wa = MakeWatchButton("WatchA", paidA);
  WatchVideo& wb = MakeWatchButton("WatchB", paidB);
  Press(wa);
  Seconds(1);
  Press(wb);
  EXPECT_EQ(a.OnUserEarnedRewardEvent.size(), 1u);  // replaced, not added to
  Seconds(2.1);
  ASSERT_EQ(OnScreen(), "admob");
  Seconds(5.5);
  overlay().CloseFullScreen();
  Frames(3);
  EXPECT_EQ(paidA, 0);
  EXPECT_EQ(paidB, 1);
}

TEST_F(AdsHooksTest, TwoPressesWithinThreeSecondsAskTheNetworkTwice) {
  // With no AdMob video, both presses have to turn to Pulse.
  admob().settings.loadError = "nofill";
  Started();
  int paid = 0;
  WatchVideo& w = MakeWatchButton("Watch", paid);
  Press(w);
  Seconds(0.5);
  Press(w);
  // Now 3.6 s after the first press and 3.1 s after the second, so both waits have run out and
  // both asks are counted.
  Seconds(3.1);
  EXPECT_EQ(Activity("pulse placement show"), 1);
  EXPECT_EQ(Activity("pulse placement show failed"), 1);  // the second ask finds it shown
  Seconds(5.5);
  overlay().CloseFullScreen();
  Frames(2);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsHooksTest, ButtonGoneBeforeTheVideoShowsNothingAndTakesThePanelDown) {
  AdsController& a = Started();
  int paid = 0;
  WatchVideo& w = MakeWatchButton("Watch", paid);
  Press(w);
  EXPECT_TRUE(Shown(a._RewardedLoading));
  Seconds(1);
  w.object().SetActive(false);
  EXPECT_FALSE(Shown(a._RewardedLoading));
  // Six seconds after the press, twice the usual wait: switching the button off has ended its
  // sequence for good.
  Seconds(5);
  EXPECT_EQ(OnScreen(), "");
  EXPECT_EQ(paid, 0);
}

TEST_F(AdsHooksTest, NoVideoReadyShowsNothing) {
  admob().settings.loadError = "nofill";
  pulse().settings.loadError = "nofill";
  AdsController& a = Started();
  int paid = 0;
  WatchVideo& w = MakeWatchButton("Watch", paid);
  Press(w);
  // With nothing to play, the press doesn't even put the panel up, and it registers no reward
  // listener either.
  EXPECT_FALSE(Shown(a._RewardedLoading));
  Seconds(4);
  EXPECT_EQ(OnScreen(), "");
  EXPECT_EQ(a.OnUserEarnedRewardEvent.size(), 0u);  // untouched
}

// A revive offer as the gameplay scene makes one: 5.5 s of game time to watch a video.
class ReviveOffer : public engine::Component {
public:
  bool revived = false, failed = false;
  void OnStart() override { StartRoutine(Countdown()); }
  engine::Routine Countdown() {
    co_await engine::WaitSeconds{5.5};
    // `revived` is looked at once, when the wait is over, so a reward that comes later can no
    // longer prevent the failure.
    if (!revived) failed = true;
  }
};

TEST_F(AdsHooksTest, VideoFromTheReviveOfferRevivesBeforeTheOfferRunsOut) {
  for (const char* network : {"admob", "pulse"}) {
    SCOPED_TRACE(network);
    Fresh();
    if (std::string(network) == "pulse") admob().settings.loadError = "nofill";
    Started();
    ReviveOffer* offer = nullptr;
    world().Build("RevivePanel", [&](engine::Object& o) { offer = &o.AddComponent<ReviveOffer>(); });
    int paid = 0;
    WatchVideo& w = MakeWatchButton("WatchVideo", paid);
    // Replace() drops the counting listener from MakeWatchButton(), which is why this one raises
    // `paid` itself. Had it been added beside the old one, `paid` would end at 2.
    w.RewadFunction.Replace([offer, &paid] {
      offer->revived = true;
      ++paid;
    });
    // About 1 + 3.1 = 4.1 s of the offer's 5.5 s are used when the video opens. That leaves 1.4 s
    // after the close for the reward to arrive, and the last 3 s run past the end of the offer, so
    // `failed` has had its chance to be set.
    Seconds(1);
    Press(w);
    Seconds(3.1);
    ASSERT_EQ(OnScreen(), network);
    Seconds(5.5);  // the whole video: game time stands still behind it
    overlay().CloseFullScreen();
    Seconds(3);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(offer->revived);
    EXPECT_FALSE(offer->failed);
  }
}

TEST_F(AdsHooksTest, CpBannerRotatesEveryThreeSecondsAndOpensTheAppOnShow) {
  AdsController& a = Started();
  engine::Object* strip = a._CPBannerAd.get();
  BannerCp* cp = strip->GetComponent<BannerCp>();
  ASSERT_EQ(cp->banner.size(), 3u);
  auto caption = [&] { return cp->cptitle->object().Find("Caption")->GetComponent<engine::Text>()->text; };
  strip->SetActive(true);
  // The small offset puts the looks at 0.1, 3.1, 6.1, 9.1 and 12.1 s, just after each change and
  // not on it.
  Seconds(0.1);
  std::vector<int> seen{cp->cpcount};
  std::vector<std::string> titles{caption()};
  for (int i = 0; i < 4; ++i) {
    Seconds(3);
    seen.push_back(cp->cpcount);
    titles.push_back(caption());
  }
  // Three banners seen five times: the index wraps to 0 after 2, so the fourth title equals the
  // first. The last index is 1, hence banner[1] in the link check below.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(titles[0], titles[3]);
  EXPECT_NE(titles[0], titles[1]);
  strip->GetComponent<engine::Button>()->onClick.Invoke();
  ASSERT_FALSE(rt->recordedDevices.opened.empty());
  EXPECT_EQ(rt->recordedDevices.opened.back(), std::string(kStorePageAddress) + cp->banner[1].packageName);
  strip->SetActive(false);
  strip->SetActive(true);
  // Read without running a frame: the count goes back to 0 in the act of switching the strip on.
  EXPECT_EQ(cp->cpcount, 0);  // starts over
}

TEST_F(AdsHooksTest, RandomPictureWithoutRepeatPicksOnceAndEmptyListsShowNothing) {
  int picks = 0;
  world().Build("Promo", [&](engine::Object& o) {
    o.AddComponent<engine::UiImage>();
    auto& r = o.AddComponent<BannerRandom>();
    r.randFlag = false;
    r.storePage = "https://store.example.org/?id=";
    // The red value carries the entry's index, so the picture's colour tells which one was picked:
    // entry 7 has red 0.07. With 50 entries a second pick would seldom land on the same one
    // unnoticed.
    for (int i = 0; i < 50; ++i) r.Ads.push_back({{{0.01f * static_cast<float>(i), 0, 0, 1}, ""}, "app" + std::to_string(i)});
  });
  auto* r = world().Find("Promo")->GetComponent<BannerRandom>();
  auto* img = world().Find("Promo")->GetComponent<engine::UiImage>();
  float first = img->color.r;
  EXPECT_FLOAT_EQ(first, 0.01f * static_cast<float>(r->rand));
  for (int i = 0; i < 5; ++i) {
    Seconds(3);
    picks += img->color.r != first;
  }
  EXPECT_EQ(picks, 0);
  r->RateLinks();
  EXPECT_EQ(rt->recordedDevices.opened.back(), "https://store.example.org/?id=app" + std::to_string(r->rand));

  world().Build("Empty", [](engine::Object& o) {
    o.AddComponent<engine::UiImage>();
    o.AddComponent<BannerRandom>();
    o.AddComponent<BannerCp>();
  });
  // Longer than the three-second rotation, so the timed change also meets an empty list, not just
  // the two link calls.
  Seconds(4);
  world().Find("Empty")->GetComponent<BannerCp>()->GameOpenLink();
  world().Find("Empty")->GetComponent<BannerRandom>()->RateLinks();
  // The one entry is from RateLinks() on "Promo" above; the empty lists added none.
  EXPECT_EQ(rt->recordedDevices.opened.size(), 1u);
}

TEST_F(AdsHooksTest, SharingHandsSubjectAndLinkToThePlatform) {
  world().Build("Share", [](engine::Object& o) {
    auto& s = o.AddComponent<SocialMedia_Sharing>();
    s.name = "Stunt Bike";
    s.AppstoreLink = "https://play.google.com/store/apps/details?id=com.studio.stuntbike";
  });
  // The component's name becomes the subject and its link the text. The log gets both in one line,
  // joined by " | ".
  world().Find("Share")->GetComponent<SocialMedia_Sharing>()->ShareOnAllAppsInstalled();
  ASSERT_EQ(device().shares().size(), 1u);
  EXPECT_EQ(device().shares()[0].subject, "Stunt Bike");
  EXPECT_EQ(device().shares()[0].text, "https://play.google.com/store/apps/details?id=com.studio.stuntbike");
  EXPECT_EQ(Count("share: Stunt Bike | https://play.google.com/store/apps/details?id=com.studio.stuntbike"), 1);
}

}  // namespace
