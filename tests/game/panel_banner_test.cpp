// The gameplay scene's panels (level complete, level failed, revive, pause) as a player
// meets them, with every banner the ads can put on screen: at 16:9, 20:9 and 4:3 each
// button's centre is the button, not a banner over it, so a tap goes where it is aimed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/object.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_controller.h"
#include "tests/game/game_fixture.h"

using testing_support::GameTest;

namespace {

struct PanelCase {
  const char* name;
  const char* reach;  // the script that brings the panel up
  std::vector<const char*> buttons;
  const char* tap;    // a button tapped for real at the end, and what the trace then shows
  const char* after;  // null: a rewarded video is on its way instead
};

// Level 1 on the keyboard to the finish; the interstitial of the panel's ad sequence is
// closed and the sequence runs out (the CP banner comes, the buttons unlock).
const char* const kFinish =
    "scene 2\nwait 9.2\nkey down 273\nwait 12\nkey up 273\nwait 10\ntap AdOverlay/FullScreen/Close\nwait real 5\n";
// Off the left edge into the sea until the health is used up: the revive offer.
const char* const kFalls =
    "scene 2\nwait 9.2\nkey down 273\nkey down 276\nwait 4\nkey up 276\nkey up 273\nwait 3\n"
    "key down 273\nkey down 276\nwait 2.6\nkey up 276\nkey up 273\nwait 0.3\n";

const PanelCase kPanels[] = {
    {"LevelComplete", kFinish,
     {"Canvas/LevelComplete/Card/Next", "Canvas/LevelComplete/Card/Restart", "Canvas/LevelComplete/Card/Menu",
      "Canvas/LevelComplete/Card/DoubleReward"},
     "Canvas/LevelComplete/Card/Next", "event \"NextMission1\""},
    {"LevelFail", nullptr,  // the falls, the offer left to run out, then its ad sequence
     {"Canvas/LevelFail/Card/Restart", "Canvas/LevelFail/Card/Menu"},
     "Canvas/LevelFail/Card/Menu", "event \"MenuMission1\""},
    {"RevivePanel", kFalls, {"Canvas/RevivePanel/Card/WatchVideo"}, "Canvas/RevivePanel/Card/WatchVideo",
     nullptr},  // a rewarded video on its way
    {"PausePanel", "scene 2\nwait 9.2\ntap Canvas/DrivingControls/Pause\n",
     {"Canvas/PausePanel/Card/Resume", "Canvas/PausePanel/Card/Restart", "Canvas/PausePanel/Card/Menu",
      "Canvas/PausePanel/Card/Music", "Canvas/PausePanel/Card/SFX", "Canvas/PausePanel/Card/QualityPrev",
      "Canvas/PausePanel/Card/QualityNext"},
     "Canvas/PausePanel/Card/Resume", "event \"ResumeMission1\""},
};

struct Aspect {
  const char* name;
  glm::vec2 pixels;
};
const Aspect kAspects[] = {{"16:9", {1280, 720}}, {"20:9", {2400, 1080}}, {"4:3", {1024, 768}}};

// The standard banner at the top, at the top left, hidden; the CP native ad in the
// medium rectangle's corner (the standard banner then hidden); each with and without
// the CP banner along the bottom.
struct BannerKind {
  const char* name;
  const char* ads;  // script lines from the shown state of a ride: top banner, no others
};
const BannerKind kBanners[] = {
    {"top banner", ""},
    {"top-left banner", "ads ChangeBannerPosition 2\n"},
    {"no standard banner", "ads HideBanner\n"},
    {"CP native ad", "ads ShowCPNative\nads HideBanner\n"},
};
const char* const kBannersBack = "ads HideBannerNative\nads ChangeBannerPosition 0\nads ShowBanner\n";

class PanelsClearOfBanners : public testing_support::ScriptGameTest,
                             public ::testing::WithParamInterface<PanelCase> {
protected:
  // Where a tap at the widget's centre lands: true when on the widget or inside it.
  std::string Lands(const char* path) {
    engine::Object* o = world().Find(path);
    if (!o || !o->activeInHierarchy()) return std::string(path) + " is not shown";
    auto r = rt->ui->ScreenRect(*o);
    if (!r) return std::string(path) + " has no place";
    engine::Object* hit = rt->ui->HitTest(r->center());
    for (engine::Object* h = hit; h; h = h->parent())
      if (h == o) return "";
    return std::string(path) + " is covered by " + (hit ? hit->Path() : std::string("nothing"));
  }
};

TEST_P(PanelsClearOfBanners, EveryButtonTakesItsTapAtEveryAspectWithEveryBanner) {
  const PanelCase& c = GetParam();
  if (c.reach) {
    ASSERT_EQ(Run(c.reach), 0) << out.str();
  } else {
    ASSERT_EQ(Run(std::string(kFalls) + "wait 5.5\nwait 5\ntap AdOverlay/FullScreen/Close\nwait real 5\n"), 0)
        << out.str();
  }
  ASSERT_TRUE(world().Find((std::string("Canvas/") + c.name).c_str())->activeInHierarchy()) << out.str();
  game::AdsController* ads = game::AdsController::Existing();
  ASSERT_NE(ads, nullptr);
  const bool cpBannerBefore = ads->_CPBannerAd && ads->_CPBannerAd->activeSelf();
  for (const Aspect& aspect : kAspects) {
    rt->ui->SetScreenSize(aspect.pixels);
    for (const BannerKind& kind : kBanners)
      for (bool cpBanner : {true, false}) {
        SCOPED_TRACE(std::string(aspect.name) + ", " + kind.name + (cpBanner ? ", CP banner" : ""));
        ASSERT_EQ(Run(kind.ads), 0) << out.str();
        game::AdsController::SetShown(ads->_CPBannerAd, cpBanner);
        rt->ui->UpdateLayout();
        for (const char* button : c.buttons) EXPECT_EQ(Lands(button), "");
        ASSERT_EQ(Run(kBannersBack), 0) << out.str();
      }
  }
  // The real tap, at 20:9 with the banners a ride has (the top one, and the CP banner
  // where the panel brought it): it reaches its button.
  rt->ui->SetScreenSize(kAspects[1].pixels);
  game::AdsController::SetShown(ads->_CPBannerAd, cpBannerBefore);
  out.str("");
  ASSERT_EQ(Run(std::string("trace on\ntap ") + c.tap + "\nwait frames 3\ntrace off\n"), 0) << out.str();
  EXPECT_EQ(out.str().find("note: tap"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("open address"), std::string::npos) << out.str();
  if (c.after) EXPECT_NE(out.str().find(c.after), std::string::npos) << out.str();
  else EXPECT_TRUE(ads->rewardedUnpaid);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelsClearOfBanners, ::testing::ValuesIn(kPanels),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
