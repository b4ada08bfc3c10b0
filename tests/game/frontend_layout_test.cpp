/*
 * Opens the menu's screens at several phone shapes and measures the laid-out result: buttons must
 * stay on screen and apart, long texts must fit their labels, and the level list must show the
 * current level. The tests put their values in the store before loading the menu, move between
 * screens with the menu handler's named actions, and refresh the layout before reading rectangles.
 * Screens opened in a loop are closed again, so the next size starts from the menu.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/ads/ads_controller.h"
#include "game/content/content_library.h"
#include "game/frontend/frontend_scenes.h"
#include "game/frontend/menu_handler.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::FrontendTest;

namespace {

// Phones at 16:9, 20:9 and 4:3, in window pixels.
const glm::vec2 kScreens[] = {{1280, 720}, {2400, 1080}, {1024, 768}};

// Adds the shared button check to the front-end fixture; the text and list tests measure for
// themselves.
class LayoutTest : public FrontendTest {
protected:
  // Gathers buttons depth first. An inactive object hides its whole subtree, but parents above the
  // starting object are not looked at, so the caller must have the screen open.
  void Collect(engine::Object& o, std::vector<engine::Object*>& out) {
    if (!o.activeSelf()) return;
    if (o.GetComponent<engine::Button>()) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) Collect(*o.child(i), out);
  }
  // Every visible button under `root` lies inside the screen, clear of its edges, and
  // no two of them overlap (buttons inside a scrolling list are left to the list).
  void CheckButtons(const std::string& root, glm::vec2 screen, const std::string& what, float coveredTop = 0) {
    rt->ui->SetScreenSize(screen);
    rt->ui->UpdateLayout();
    std::vector<engine::Object*> buttons;
    Collect(*world().Find(root), buttons);
    // Keeps a closed or empty screen from passing unnoticed. A failed assert here leaves this
    // helper, not the calling test, which goes on to its next screen.
    ASSERT_FALSE(buttons.empty()) << what;
    float margin = 12.0f * screen.y / 720.0f;
    float top = std::max(margin, coveredTop);
    // Starts below the edge margin or the covered strip, whichever reaches lower. On a 1080 high
    // screen the margin is 18, so a strip down to 150 leaves y 150 to 1062, a height of 912.
    engine::UiRect safe{margin, top, screen.x - 2 * margin, screen.y - margin - top};
    std::vector<std::pair<engine::Object*, engine::UiRect>> rects;
    for (engine::Object* b : buttons) {
      // Goes by the path alone, so a button under any parent named Content drops out of both
      // checks.
      if (b->Path().find("/Content/") != std::string::npos) continue;
      auto r = rt->ui->ScreenRect(*b);
      ASSERT_TRUE(r) << b->Path();
      EXPECT_TRUE(safe.ContainsRect(*r, 0.5f)) << what << ": " << b->Path() << " at " << r->x << "," << r->y << " "
                                               << r->w << "x" << r->h;
      // Compares with the buttons already accepted, which covers each pair once. A button nested
      // inside another would count as an overlap.
      for (auto& [other, rr] : rects)
        EXPECT_FALSE(r->Overlaps(rr)) << what << ": " << b->Path() << " overlaps " << other->Path();
      rects.emplace_back(b, *r);
    }
  }
};

TEST_F(LayoutTest, EveryScreenKeepsItsButtonsOnScreenAndApartAtEachAspect) {
  ReturningPlayer();
  // Stored before the menu loads, so the screens are measured with a seven-digit amount.
  store().SetInt("TotalCoins", 9999999);
  LoadMenu();
  MenuHandler& m = *MenuHandler::instance;
  for (glm::vec2 s : kScreens) {
    std::string size = std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
    CheckButtons(kMenu, s, "menu " + size);
    m.ButtonActions("Garage");
    Frames(1);
    CheckButtons(kGarage, s, "garage " + size);
    m.ButtonActions("Selection");
    CheckButtons(kLevels, s, "levels " + size);
    // Steps back from the levels through the garage, so the dialogs and the next size start from
    // the menu.
    m.ButtonActions("LevelsExit");
    m.ButtonActions("SelectionExit");
    for (const char* modal : {"Settings", "ExitQuestion", "Shop", "MoreGames"}) {
      // Dialogs are switched on directly and one at a time, so no two are open together while
      // measuring.
      world().Find(std::string("Canvas/") + modal)->SetActive(true);
      CheckButtons(std::string("Canvas/") + modal, s, std::string(modal) + " " + size);
      world().Find(std::string("Canvas/") + modal)->SetActive(false);
    }
    m.ButtonActions("Reward");
    CheckButtons(kWindow, s, "daily reward " + size);
    m.ButtonActions("RewardBack");
    // Switched off directly because no frame runs after RewardBack, and the next size must not
    // start with the window showing.
    world().Find(kWindow)->SetActive(false);
  }
}

TEST_F(LayoutTest, ATopBannerPushesTheScreensBelowItsStrip) {
  ReturningPlayer();
  LoadMenu();
  AdsController* ads = AdsController::Existing();
  ASSERT_TRUE(ads && ads->_BannerSpaceTop);
  // Switching the strip on by hand stands in for a shown banner, so the test needs no ad.
  ads->_BannerSpaceTop->SetActive(true);  // a banner is up along the top
  MenuHandler& m = *MenuHandler::instance;
  for (glm::vec2 s : kScreens) {
    rt->ui->SetScreenSize(s);
    rt->ui->UpdateLayout();
    // Measured again for each screen, since the strip's lower edge in pixels is the limit the
    // buttons are held to.
    auto band = rt->ui->ScreenRect(*ads->_BannerSpaceTop);
    ASSERT_TRUE(band);
    std::string size = std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
    CheckButtons(kMenu, s, "menu under a banner " + size, band->bottom());
    m.ButtonActions("Garage");
    Frames(1);
    CheckButtons(kGarage, s, "garage under a banner " + size, band->bottom());
    m.ButtonActions("Selection");
    CheckButtons(kLevels, s, "levels under a banner " + size, band->bottom());
    m.ButtonActions("LevelsExit");
    m.ButtonActions("SelectionExit");
  }
}

TEST_F(LayoutTest, LongestAmountsFitTheirLabelsWithoutShrinkingMuch) {
  ReturningPlayer();
  store().SetInt("TotalCoins", 9999999);
  LoadMenu();
  rt->ui->UpdateLayout();
  engine::Text& coins = Get<engine::Text>(kCoins);
  auto rect = rt->ui->ScreenRect(coins.object());
  ASSERT_TRUE(rect);
  // The width the text asks for is compared with the label's own rectangle, so even a slight
  // excess fails.
  glm::vec2 need = coins.PreferredSize(*rt->ui);
  EXPECT_LE(need.x, rect->w * 1.0f) << "9999999 needs " << need.x << " of " << rect->w;
}

TEST_F(LayoutTest, EveryVehicleNameAndPriceFitsTheGarageCard) {
  ReturningPlayer();
  LoadMenu();
  MenuHandler::instance->ButtonActions("Garage");
  Frames(2);
  rt->ui->UpdateLayout();
  for (const char* label : {"Card/Name", "Card/PriceRow/Price"}) {
    engine::Text& t = Get<engine::Text>(std::string(kGarage) + "/" + label);
    auto rect = rt->ui->ScreenRect(t.object());
    ASSERT_TRUE(rect);
    for (const GarageVehicle& v : GarageVehicles(world())) {
      // Each vehicle's text is written straight into the one label, so the garage need not be
      // browsed. The label's path decides between name and price.
      t.text = std::string(label).find("Name") != std::string::npos ? v.name : std::to_string(v.price);
      EXPECT_LE(t.PreferredSize(*rt->ui).x, rect->w) << t.text;
    }
  }
}

TEST_F(LayoutTest, LevelListKeepsTheCurrentLevelInViewAtEachAspect) {
  // Progress counts from 0 and tiles from 1: progress 0 looks for Level1. The highest progress
  // tried therefore needs a tile numbered one above the total returned here.
  const int last = std::max(0, content::GameContent(world()).totalLevels());
  for (int progress : {last, last / 2, 0}) {
    for (glm::vec2 s : kScreens) {
      ReturningPlayer();
      store().SetInt("Mode1Pref", progress);
      // Set before loading, so the list takes its position for this screen and not for the
      // previous one.
      rt->ui->SetScreenSize(s);
      LoadMenu();
      MenuHandler::instance->ButtonActions("Garage");
      MenuHandler::instance->ButtonActions("Selection");
      // Gives the list time to settle on the current level before it is measured.
      Run(1.2);
      rt->ui->UpdateLayout();
      auto view = rt->ui->ScreenRect(*world().Find(std::string(kLevels) + "/Strip/List"));
      auto tile = rt->ui->ScreenRect(
          *world().Find(std::string(kLevels) + "/Strip/List/Content/Level" + std::to_string(progress + 1)));
      ASSERT_TRUE(view && tile);
      // The whole tile must be inside the list's view, give or take a pixel; a tile cut off at the
      // edge fails.
      EXPECT_TRUE(view->ContainsRect(*tile, 1.0f)) << "level " << progress + 1 << " at " << s.x << "x" << s.y
                                                   << ": tile x " << tile->x << " view " << view->x << ".."
                                                   << view->right();
    }
  }
}

}  // namespace
