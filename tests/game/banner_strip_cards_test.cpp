// Cards and modal windows under a banner along the top: the gameplay scene's pause and
// result cards and the menu's modal windows sit in the area below the banner's strip at
// each aspect, inside the screen, their buttons inside their cards. The nitro frame fades
// toward the centre instead of ending at a hard edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_controller.h"
#include "game/frontend/menu_handler.h"
#include "game/play/gameplay_scene.h"
#include "game/scenes/scenes.h"
#include "tests/game/frontend_fixture.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {

// Window pixels: 16:9, 20:9 and 4:3.
const glm::vec2 kScreens[] = {{1280, 720}, {1600, 720}, {960, 720}, {2400, 1080}};

std::string SizeName(glm::vec2 s) {
  return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

void CollectButtons(engine::Object& o, std::vector<engine::Object*>& out) {
  if (!o.activeSelf()) return;
  if (o.GetComponent<engine::Button>()) out.push_back(&o);
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectButtons(*o.child(i), out);
}

// The card lies between the strip and the screen's bottom; its buttons lie inside it.
void CheckCard(engine::UiSystem& ui, engine::Object& card, const engine::UiRect& band, glm::vec2 screen,
               const std::string& what) {
  auto r = ui.ScreenRect(card);
  ASSERT_TRUE(r) << what;
  EXPECT_GE(r->y, band.bottom() - 0.5f) << what << " top " << r->y << " under the strip ending at " << band.bottom();
  EXPECT_LE(r->bottom(), screen.y + 0.5f) << what;
  EXPECT_GE(r->left(), -0.5f) << what;
  EXPECT_LE(r->right(), screen.x + 0.5f) << what;
  std::vector<engine::Object*> buttons;
  CollectButtons(card, buttons);
  for (engine::Object* b : buttons) {
    auto br = ui.ScreenRect(*b);
    ASSERT_TRUE(br) << b->Path();
    EXPECT_TRUE(r->ContainsRect(*br, 0.5f)) << what << ": " << b->Path();
  }
}

class GameplayCardsTest : public testing_support::GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    world().RegisterScene(kGameplayScene, "gameplay", [](engine::World& w) {
      BuildPersistentObjects(w);
      BuildGameplayScene(w);
    });
    world().LoadScene(kGameplayScene);
    Frames(2);
  }
};

TEST_F(GameplayCardsTest, PauseAndResultCardsFitBelowTheBannerStripAtEachAspect) {
  AdsController* ads = AdsController::Instance(world());
  ASSERT_TRUE(ads && ads->_BannerSpaceTop);
  ads->_BannerSpaceTop->SetActive(true);
  world().Find("Canvas/CoinBar")->SetActive(true);
  for (glm::vec2 s : kScreens) {
    rt->ui->SetScreenSize(s);
    for (const char* panel : {"PausePanel", "LevelComplete", "LevelFail", "RevivePanel"}) {
      engine::Object* p = world().Find(std::string("Canvas/") + panel);
      ASSERT_NE(p, nullptr) << panel;
      ads->_BannerSpaceTop->SetActive(true);
      p->SetActive(true);
      rt->ui->UpdateLayout();
      if (std::string(panel) == "RevivePanel") {
        // The revive offer shows no banner at all (bannerDisable): its card is centred.
        EXPECT_FALSE(ads->_BannerSpaceTop->activeSelf()) << SizeName(s);
        p->SetActive(false);
        continue;
      }
      auto band = rt->ui->ScreenRect(*ads->_BannerSpaceTop);
      ASSERT_TRUE(band);
      ASSERT_GT(band->h, 0);
      const std::string what = std::string(panel) + " " + SizeName(s);
      CheckCard(*rt->ui, *p->Find("Card"), *band, s, what);
      auto card = rt->ui->ScreenRect(*p->Find("Card"));
      auto coins = rt->ui->ScreenRect(*world().Find("Canvas/CoinBar"));
      ASSERT_TRUE(card && coins);
      EXPECT_FALSE(card->Overlaps(*coins)) << what << " covers the coin bar";
      p->SetActive(false);
    }
  }
  // Without the banner the cards go back to the middle at full size. (Closing the revive
  // offer brought the CP native ad into its corner: that goes too.)
  ads->_BannerSpaceTop->SetActive(false);
  AdsController::SetShown(ads->_CPNativeAd, false);
  AdsController::SetShown(ads->_NativeSpace, false);
  rt->ui->SetScreenSize({1280, 720});
  engine::Object* complete = world().Find("Canvas/LevelComplete");
  complete->SetActive(true);
  rt->ui->UpdateLayout();
  auto r = rt->ui->ScreenRect(*complete->Find("Card"));
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->y + r->h * 0.5f, 360, 0.5f);
  EXPECT_NEAR(r->h, 580, 0.5f);
}

// Along each side of the nitro frame the tint is strongest at the edge and falls step by
// step to nothing toward the centre.
TEST_F(GameplayCardsTest, NitroFrameFadesTowardTheCentre) {
  engine::Object* fx = world().Find("Canvas/NitroFX");
  ASSERT_NE(fx, nullptr);
  fx->SetActive(true);
  rt->ui->SetScreenSize({1280, 720});
  rt->ui->UpdateLayout();
  struct Side {
    const char* name;
    glm::vec2 edge, inward;  // a point on the screen's edge, and the way to the centre
  };
  const Side sides[] = {{"Left", {0, 360}, {1, 0}}, {"Right", {1280, 360}, {-1, 0}},
                        {"Top", {640, 0}, {0, 1}},  {"Bottom", {640, 720}, {0, -1}}};
  for (const Side& side : sides) {
    engine::Object* holder = fx->Find(side.name);
    ASSERT_NE(holder, nullptr) << side.name;
    auto alphaAt = [&](glm::vec2 p) {
      float clear = 1;  // the share of what is behind that shows through
      for (std::size_t i = 0; i < holder->childCount(); ++i) {
        engine::Object& band = *holder->child(i);
        auto* img = band.GetComponent<engine::UiImage>();
        auto r = rt->ui->ScreenRect(band);
        if (img && r && r->Contains(p)) clear *= 1 - img->color.a;
      }
      return 1 - clear;
    };
    std::vector<float> alphas;
    for (float d = 1; d < 200; d += 4) alphas.push_back(alphaAt(side.edge + side.inward * d));
    EXPECT_GT(alphas.front(), 0.2f) << side.name;
    EXPECT_EQ(alphas.back(), 0.0f) << side.name;
    int steps = 0;
    for (std::size_t i = 1; i < alphas.size(); ++i) {
      EXPECT_LE(alphas[i], alphas[i - 1] + 1e-6f) << side.name << " at " << i;
      if (alphas[i] < alphas[i - 1] - 1e-6f) ++steps;
    }
    EXPECT_GE(steps, 4) << side.name << ": a hard edge, not a fade";
  }
}

using MenuModalsTest = testing_support::FrontendTest;

TEST_F(MenuModalsTest, ModalWindowsSitBelowTheBannerStripAtEachAspect) {
  ReturningPlayer();
  LoadMenu();
  AdsController* ads = AdsController::Existing();
  ASSERT_TRUE(ads && ads->_BannerSpaceTop);
  ads->_BannerSpaceTop->SetActive(true);
  MenuHandler& m = *MenuHandler::instance;
  for (glm::vec2 s : kScreens) {
    rt->ui->SetScreenSize(s);
    for (const char* modal : {"Settings", "ExitQuestion", "Shop", "MoreGames"}) {
      engine::Object* o = world().Find(std::string("Canvas/") + modal);
      ASSERT_NE(o, nullptr) << modal;
      o->SetActive(true);
      rt->ui->UpdateLayout();
      auto band = rt->ui->ScreenRect(*ads->_BannerSpaceTop);
      ASSERT_TRUE(band);
      CheckCard(*rt->ui, *o->Find("Card"), *band, s, std::string(modal) + " " + SizeName(s));
      o->SetActive(false);
    }
    m.ButtonActions("Reward");
    rt->ui->UpdateLayout();
    auto band = rt->ui->ScreenRect(*ads->_BannerSpaceTop);
    ASSERT_TRUE(band);
    CheckCard(*rt->ui, *world().Find(std::string(kWindow) + "/Card"), *band, s, "daily reward " + SizeName(s));
    m.ButtonActions("RewardBack");
    world().Find(kWindow)->SetActive(false);
  }
}

}  // namespace
