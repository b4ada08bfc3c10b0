// The gameplay HUD layout. Under a banner along the top: the top row (coins, level label,
// progress, nitro gauge, dashboard, the pause, camera and reposition buttons) sits below
// the banner's strip, and goes back up when the strip goes; the bottom controls stay.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_controller.h"
#include "game/play/gameplay_scene.h"
#include "game/scenes/scenes.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {

class GameplayHudLayoutTest : public testing_support::GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    world().RegisterScene(kGameplayScene, "gameplay", [](engine::World& w) {
      BuildPersistentObjects(w);
      BuildGameplayScene(w);
    });
    world().LoadScene(kGameplayScene);
    Frames(2);
    // The widgets of the top row are hidden until the countdown ends; lay them out anyway.
    for (const char* p : {"Canvas/HUD", "Canvas/LevelNo", "Canvas/CoinBar"}) world().Find(p)->SetActive(true);
  }
  float Top(const std::string& path) {
    engine::Object* o = world().Find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return 0;
    auto r = rt->ui->ScreenRect(*o);
    EXPECT_TRUE(r) << path;
    return r ? r->y : 0;
  }
};

TEST_F(GameplayHudLayoutTest, TopRowMovesBelowTheBannerStripAndBack) {
  const char* topRow[] = {"Canvas/CoinBar",           "Canvas/LevelNo",           "Canvas/HUD/NitroGauge",
                          "Canvas/HUD/Progress",      "Canvas/DrivingControls/Pause", "Canvas/DrivingControls/Camera",
                          "Canvas/DrivingControls/Reposition"};
  const std::string bottom = "Canvas/DrivingControls/SteerLeft";
  AdsController* ads = AdsController::Instance(world());
  ASSERT_TRUE(ads && ads->_BannerSpaceTop);
  ads->_BannerSpaceTop->SetActive(false);
  rt->ui->UpdateLayout();
  std::vector<float> before;
  for (const char* p : topRow) before.push_back(Top(p));
  const float bottomBefore = Top(bottom);

  ads->_BannerSpaceTop->SetActive(true);
  for (int pass = 0; pass < 2; ++pass) {  // the shift is applied once, not per layout
    rt->ui->UpdateLayout();
    auto band = rt->ui->ScreenRect(*ads->_BannerSpaceTop);
    ASSERT_TRUE(band);
    for (std::size_t i = 0; i < std::size(topRow); ++i) {
      EXPECT_GE(Top(topRow[i]), band->bottom() - 0.5f) << topRow[i];
      EXPECT_NEAR(Top(topRow[i]) - before[i], band->h, 0.5f) << topRow[i];
    }
    EXPECT_FLOAT_EQ(Top(bottom), bottomBefore);
  }

  ads->_BannerSpaceTop->SetActive(false);
  rt->ui->UpdateLayout();
  for (std::size_t i = 0; i < std::size(topRow); ++i) EXPECT_FLOAT_EQ(Top(topRow[i]), before[i]) << topRow[i];
}

// The balance label stays inside its bar: a seven-digit balance shrinks a little to fit
// rather than running out past the bar's end.
TEST_F(GameplayHudLayoutTest, LongBalanceStaysInsideTheCoinBar) {
  store().SetInt("TotalCoins", 9999999);
  world().LoadScene(kGameplayScene);
  Frames(2);
  world().Find("Canvas/CoinBar")->SetActive(true);
  rt->ui->UpdateLayout();
  engine::Object* label = world().Find("Canvas/CoinBar/Coins");
  ASSERT_NE(label, nullptr);
  auto* text = label->GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "9999999");
  auto bar = rt->ui->ScreenRect(*world().Find("Canvas/CoinBar"));
  auto rect = rt->ui->ScreenRect(*label);
  ASSERT_TRUE(bar && rect);
  EXPECT_GE(rect->left(), bar->left());
  EXPECT_LE(rect->right(), bar->right());
  EXPECT_EQ(text->overflow, engine::TextOverflow::Shrink);
  float need = text->PreferredSize(*rt->ui).x;
  EXPECT_LE(need, rect->w * 1.25f) << "9999999 needs " << need << " of " << rect->w;
}

}  // namespace
