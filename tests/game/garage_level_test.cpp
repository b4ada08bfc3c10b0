/*
 * Drives the garage and the level list through taps, menu commands and paid-out rewards, then
 * checks what the player sees against what the store holds. Two fixtures build on FrontendTest:
 * one opens the garage and browses vehicles, the other opens the level list at a chosen progress.
 * Ownership, progress and best times are written before the menu loads, while coin totals are set
 * just before the purchase. Indexes in the code start at 0, but store keys, object names and event
 * names count from 1, so vehicle 1 is "Car002" and level 1 is "Level2".
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/state/best_times.h"

#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_image.h"
#include "game/content/content_library.h"
#include "game/state/game_stat.h"
#include "game/frontend/ui_effects.h"
#include <sstream>
#include "game/frontend/bus_selection.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_handler.h"
#include "game/scenes/script_verbs.h"
#include "tests/game/frontend_fixture.h"

using namespace game;
using testing_support::FrontendTest;

namespace {

// Fires a reward action the way a paid-out video does (the scenario verb).
std::string FireReward(engine::World& world, const std::string& path) {
  // The verb's own result is passed back: empty text means the reward was accepted, anything else
  // says why it was refused. A missing verb returns text too, so a test that expects success
  // fails.
  for (const auto& v : ScriptVerbs())
    if (v.name == "rewarded") {
      std::ostringstream out;
      return v.run(world, {path}, out);
    }
  return "no rewarded verb";
}

class GarageTest : public FrontendTest {
protected:
  void OpenGarage() {
    ReturningPlayer();
    LoadMenu();
    Tap(std::string(kMenu) + "/Garage");
    Frames(1);  // the first start picks the stored vehicle
  }
  BusSelection& Garage() { return Get<BusSelection>(kGarage); }
  // The defaulted comparison lets one EXPECT_EQ check all four flags. The order is take, buy,
  // video, lock: {false, true, true, true} is a vehicle on offer for coins or a video, with its
  // price showing.
  struct Buttons {
    bool take, buy, video, lock;
    bool operator==(const Buttons&) const = default;
  };
  // The lock flag is read from the price row, so it is true exactly when the price is on show.
  Buttons Shown() {
    std::string c = std::string(kGarage) + "/Card/";
    return {Active(c + "Select"), Active(c + "Buy"), Active(c + "WatchVideo"), Active(c + "PriceRow")};
  }
  // Steps forward with Next until the vehicle comes up, so going from 5 to 1 passes through 6 and
  // 0. The target must lie in 0 to 6, or the loop never ends.
  void Browse(int to) {
    while (Garage().vehicleID != to) Tap(std::string(kGarage) + "/Next");
  }
  // Gives empty text while the popup is hidden, so a message left in the label cannot satisfy a
  // check.
  std::string Message() { return Active("Canvas/PopUpMsg") ? Label("Canvas/PopUpMsg/Panel/Message") : ""; }
};

TEST_F(GarageTest, FreshGameShowsTakeForTheFirstVehicleAndOffersForTheOthers) {
  OpenGarage();
  EXPECT_EQ(Garage().vehicleID, 0);
  EXPECT_EQ(Shown(), (Buttons{true, false, false, false}));
  Browse(1);
  EXPECT_EQ(Shown(), (Buttons{false, true, true, true}));
  EXPECT_EQ(Label(std::string(kGarage) + "/Card/PriceRow/Price"), std::to_string(Garage().players[1].price));
  // Vehicle 5 has a price but no video offer, unlike vehicle 1.
  Browse(5);
  EXPECT_EQ(Shown(), (Buttons{false, true, false, true}));
  EXPECT_TRUE(Active("Vehicle5"));
  EXPECT_FALSE(Active("Vehicle1"));
}

TEST_F(GarageTest, BrowsingWrapsAroundBothWays) {
  OpenGarage();
  Tap(std::string(kGarage) + "/Previous");
  EXPECT_EQ(Garage().vehicleID, 6);
  Tap(std::string(kGarage) + "/Next");
  EXPECT_EQ(Garage().vehicleID, 0);
}

TEST_F(GarageTest, PropertyBarsGlideToTheDisplayedVehicle) {
  OpenGarage();
  Browse(6);
  // The comparison below tolerates only rounding error, so the glide has to finish on its target
  // within this time, not merely come near it.
  Run(0.6);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(Garage().detailImgs[i]->fillAmount, Garage().players[6].details[i]);
}

TEST_F(GarageTest, BuyingWithExactlyThePriceOwnsTheVehicleAndEmptiesTheCoins) {
  OpenGarage();
  Browse(1);
  // The total equals the price, which pins the boundary: an equal amount is enough and leaves 0.
  // It is written after browsing, so the purchase has to work from the total stored at the time of
  // the tap.
  store().SetInt("TotalCoins", Garage().players[1].price);
  Tap(std::string(kGarage) + "/Card/Buy");
  EXPECT_EQ(store().GetInt("TotalCoins"), 0);
  EXPECT_EQ(store().GetInt("Car002"), 1);
  EXPECT_EQ(Message(), "NEW CAR PURCHASED");
  EXPECT_EQ(rt->recordedDevices.vibrations, 1);
  EXPECT_EQ(Shown(), (Buttons{true, false, false, false}));
  EXPECT_TRUE(Active(std::string(kGarage) + "/Celebration"));
}

TEST_F(GarageTest, ANegativeTotalLeftByAnOverflowBuysNothing) {
  OpenGarage();
  Browse(1);
  // This is 302 above the smallest 32-bit int. Taking a price above 302 from it would leave the
  // int range, so the refusal must not depend on the result of such a subtraction.
  store().SetInt("TotalCoins", -2147483346);
  Tap(std::string(kGarage) + "/Card/Buy");
  EXPECT_EQ(store().GetInt("Car002"), 0);
  EXPECT_EQ(Message(), "NOT ENOUGH COINS");
  EXPECT_EQ(store().GetInt("TotalCoins"), -2147483346);  // left for a payment to mend
}

TEST_F(GarageTest, OneCoinTooFewRefusesAndOpensTheShopAfterAFifthOfASecond) {
  OpenGarage();
  Browse(5);
  const int tooFew = Garage().players[5].price - 1;
  store().SetInt("TotalCoins", tooFew);
  Tap(std::string(kGarage) + "/Card/Buy");
  EXPECT_EQ(Message(), "NOT ENOUGH COINS");
  EXPECT_EQ(rt->recordedDevices.vibrations, 1);
  // The shop must still be closed right after the tap, so the refusal message is seen first; 0.2 s
  // later it is open.
  EXPECT_FALSE(Active("Canvas/Shop"));
  Run(0.2);
  EXPECT_TRUE(Active("Canvas/Shop"));
  EXPECT_EQ(Events().back(), "ShopCoins");
  EXPECT_EQ(store().GetInt("TotalCoins"), tooFew);
  EXPECT_EQ(store().GetInt("Car006"), 0);
}

TEST_F(GarageTest, PurchaseCountsTheLabelDownInHundreds) {
  OpenGarage();
  store().SetInt("TotalCoins", 1000);
  // A fixed price makes the sums independent of the game's content: 1000 - 250 leaves 750.
  Garage().players[1].price = 250;
  Browse(1);
  Tap(std::string(kGarage) + "/Card/Buy");
  EXPECT_EQ(store().GetInt("TotalCoins"), 750);
  // The store changes at once but the label walks 1000, 900, 800, 700. As 250 is no multiple of
  // 100, the label passes 750 instead of landing on it.
  Run(0.5);
  EXPECT_EQ(Label(kCoins), "700");
}

TEST_F(GarageTest, FirstVideoForTheFifthVehicleOpensIt) {
  OpenGarage();
  Browse(4);
  // The reward goes straight to the button's path, with no tap or video. One payout writes both
  // the video count and the ownership flag.
  EXPECT_EQ(FireReward(world(), std::string(kGarage) + "/Card/WatchVideo"), "");
  EXPECT_EQ(store().GetInt("5thCarPref"), 1);
  EXPECT_EQ(store().GetInt("Car005"), 1);
  EXPECT_EQ(Events().back(), "WatchVideoFor5thCar");
  EXPECT_EQ(Message(), "NEW CAR UNLOCKED");
  EXPECT_EQ(Shown(), (Buttons{true, false, false, false}));
  // The offer is gone now: a second reward cannot be earned from it.
  EXPECT_NE(FireReward(world(), std::string(kGarage) + "/Card/WatchVideo"), "");
}

TEST_F(GarageTest, TappingTheVideoButtonThenTheStandInVideoPayingOpensTheVehicle) {
  OpenGarage();
  Browse(1);
  Frames(180);  // the networks start and load a rewarded video
  Tap(std::string(kGarage) + "/Card/WatchVideo");
  EXPECT_EQ(store().GetInt("Car002"), 0);  // nothing until the video has paid out
  std::string err;
  // Unlike "rewarded", this verb takes no button path: the payout reaches the vehicle through the
  // video started by the tap. The Car002 check below is what proves that it arrived.
  for (const auto& v : ScriptVerbs())
    if (v.name == "reward") {
      std::ostringstream out;
      err = v.run(world(), {"fire"}, out);
    }
  EXPECT_EQ(err, "");
  EXPECT_EQ(store().GetInt("Car002"), 1);
  EXPECT_EQ(Events().back(), "WatchVideoFor2ndCar");
}

TEST_F(GarageTest, VehicleBoughtWithCoinsAndNoVideoCountShowsOwned) {
  // Only the ownership flag is set, with no video count, so the flag alone must be enough to show
  // the vehicle as owned.
  store().SetInt("Car003", 1);
  OpenGarage();
  Browse(2);
  EXPECT_EQ(Shown(), (Buttons{true, false, false, false}));
}

TEST_F(GarageTest, TakingAVehicleStoresItAndOpensTheLevels) {
  store().SetInt("Car003", 1);
  OpenGarage();
  Browse(2);
  Tap(std::string(kGarage) + "/Card/Select");
  // The choice is stored as the index 2, although the same vehicle's ownership key is Car003.
  EXPECT_EQ(store().GetInt("CurrentCar"), 2);
  EXPECT_EQ(GameStat::instance->vehicleId, 2);
  EXPECT_TRUE(Active(kLevels));
  EXPECT_FALSE(Active(kGarage));
  EXPECT_EQ(Events().back(), "Garagenext");
}

TEST_F(GarageTest, LeavingAfterBrowsingToALockedVehicleKeepsItOnTheStand) {
  OpenGarage();
  Browse(3);
  Tap(std::string(kGarage) + "/Back");
  EXPECT_TRUE(Active("Vehicle3"));
  EXPECT_NEAR(world().Find("Vehicle3")->node().position().y, 1.2f, 1e-4);  // raised once, not twice
  // Looking at a vehicle does not choose it: the stored choice stays 0 while vehicle 3 remains in
  // view.
  EXPECT_EQ(store().GetInt("CurrentCar"), 0);
}

class LevelTest : public FrontendTest {
protected:
  // Progress must be stored before the menu loads, and a scroll step must be set before the
  // "Selection" command opens the list. A negative step leaves the screen's own value alone.
  void OpenLevels(int progress, float step = -1) {
    ReturningPlayer();
    store().SetInt("Mode1Pref", progress);
    LoadMenu();
    if (step >= 0) Get<LevelSelection>(kLevels).scrollStep = step;
    Menu("Garage");
    Menu("Selection");
  }
  // Sends the command without a tap. The handler's instance has to exist, so the menu must be
  // loaded first.
  void Menu(const char* command) { MenuHandler::instance->ButtonActions(command); }
  LevelSelection& Levels() { return Get<LevelSelection>(kLevels); }
  // The last level's index: one button per level.
  int Last() { return std::max(0, content::GameContent(world()).totalLevels()); }
  std::string Tile(int i, const char* part) {
    return Label(std::string(kLevels) + "/Strip/List/Content/Level" + std::to_string(i + 1) + "/" + part);
  }
  std::string TilePath(int i) { return std::string(kLevels) + "/Strip/List/Content/Level" + std::to_string(i + 1); }
};

TEST_F(LevelTest, FreshGameHasTheFirstLevelSelectedAndTheRestLocked) {
  OpenLevels(0);
  EXPECT_EQ(Tile(0, "Status"), "Selected");
  EXPECT_EQ(Tile(0, "Number"), "1");
  for (int i = 1; i <= Last(); ++i) EXPECT_EQ(Tile(i, "Status"), "Locked") << i;
  EXPECT_TRUE(world().Find(TilePath(0))->GetComponent<PulseAnimation>()->enabled());
  EXPECT_FALSE(world().Find(TilePath(1))->GetComponent<PulseAnimation>()->enabled());
  EXPECT_EQ(GameStat::instance->levelId, 0);
  Run(1.1);
  EXPECT_NEAR(Levels().scrollRect->normalizedPosition(), 0.0f, 1e-6);
}

TEST_F(LevelTest, ProgressThreeShowsClearSelectedLockedAndGlidesTowardsItsPlace) {
  // The resting place is progress times step: 3 * 0.0415 = 0.1245. The checks below use that
  // number.
  OpenLevels(3, 0.0415f);
  const char* want[] = {"Clear", "Clear", "Clear", "Selected", "Locked", "Locked"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Tile(i, "Status"), want[i]) << i;
  Run(0.5);
  float mid = Levels().scrollRect->normalizedPosition();
  EXPECT_GT(mid, 0.1f);
  EXPECT_LT(mid, 0.1245f);  // eased, never quite there
  Run(0.6);
  EXPECT_NEAR(Levels().scrollRect->normalizedPosition(), 0.1245f, 1e-3);
}

// Each open level with a best time on the chosen vehicle shows it; a locked one does
// not, whatever the store holds; another vehicle's times are not shown.
TEST_F(LevelTest, OpenLevelsShowTheirBestTimeOnTheChosenVehicle) {
  // The key takes the level, then the vehicle, and the value is in milliseconds: 21530 reads
  // "0:21.53" and 65000 reads "1:05.00".
  store().SetInt(game::BestTimeKey(0, 0), 21530);
  store().SetInt(game::BestTimeKey(2, 0), 65000);
  // Level 1 is open, but this time belongs to vehicle 3 while vehicle 0 is chosen, so the tile
  // stays blank. The next time is for level 5, which is locked at progress 3.
  store().SetInt(game::BestTimeKey(1, 3), 30000);
  store().SetInt(game::BestTimeKey(5, 0), 10000);
  OpenLevels(3);
  EXPECT_EQ(Tile(0, "Best"), "0:21.53");
  EXPECT_EQ(Tile(1, "Best"), "");
  EXPECT_EQ(Tile(2, "Best"), "1:05.00");
  EXPECT_EQ(Tile(5, "Best"), "");
  nlohmann::json j;
  Levels().Inspect(j);
  EXPECT_DOUBLE_EQ(j["levels"][0]["bestTime"].get<double>(), 21.53);
  EXPECT_TRUE(j["levels"][0].contains("medal"));
  EXPECT_FALSE(j["levels"][5].contains("bestTime"));
}

TEST_F(LevelTest, ChoosingAClearedLevelRecordsItAndLoadsTheGameplay) {
  OpenLevels(3);
  // Drops what opening the screens recorded, so the comparison below covers just the tap, in exact
  // order.
  sequence.clear();
  Tap(TilePath(1));
  EXPECT_EQ(GameStat::instance->levelId, 1);
  EXPECT_EQ(Tile(3, "Status"), "Selected");  // the label stays, only the picture changes
  std::vector<std::string> want = {"sfx sfxClips[2]", "event Lvl2-Selected", "sfx sfxClips[1]"};
  EXPECT_EQ(sequence, want);
  EXPECT_TRUE(Active("Canvas/LoadingScreen"));
  // Loading takes about two seconds, and the chosen level has to survive the change of scene.
  Run(2.05);
  EXPECT_EQ(world().activeSceneIndex(), kGameplayScene);
  EXPECT_EQ(GameStat::instance->levelId, 1);
}

TEST_F(LevelTest, LockedLevelsTakeNoTaps) {
  OpenLevels(0);
  Tap(TilePath(4));
  EXPECT_FALSE(Active("Canvas/LoadingScreen"));
  EXPECT_EQ(GameStat::instance->levelId, 0);
}

TEST_F(LevelTest, VideoOpensTheNextLevel) {
  OpenLevels(0);
  EXPECT_EQ(FireReward(world(), std::string(kLevels) + "/UnlockNext"), "");
  EXPECT_EQ(store().GetInt("Mode1Pref"), 1);
  EXPECT_EQ(Label("Canvas/PopUpMsg/Panel/Message"), "Level 2 Unlocked");
  EXPECT_EQ(Events().back(), "Lvl2-UnlockedWatchVideo");
  // The tiles must be redrawn by the reward itself, as the screen is not reopened here.
  EXPECT_EQ(Tile(0, "Status"), "Clear");
  EXPECT_EQ(Tile(1, "Status"), "Selected");
}

TEST_F(LevelTest, AllLevelsOpenShowsEveryLevelWithoutAVideoOffer) {
  const int last = Last();
  // Both passes must end in the same state: the first starts with everything open, the second
  // opens the last level with one video.
  for (int progress : {last, last - 1}) {
    OpenLevels(progress);
    if (progress == last - 1) {
      EXPECT_EQ(FireReward(world(), std::string(kLevels) + "/UnlockNext"), "");  // opens the last one
      EXPECT_EQ(store().GetInt("Mode1Pref"), last);
    }
    EXPECT_EQ(Tile(last, "Status"), "Selected");
    EXPECT_EQ(Tile(last - 1, "Status"), "Clear");
    EXPECT_FALSE(Active(std::string(kLevels) + "/UnlockNext"));
    // With nothing left to open, a further reward is refused and progress cannot run past the last
    // level.
    EXPECT_NE(FireReward(world(), std::string(kLevels) + "/UnlockNext"), "");
    EXPECT_EQ(store().GetInt("Mode1Pref"), last);
  }
}

TEST_F(LevelTest, ProgressPastTheLastButtonIsDrawnAsTheLastLevel) {
  // Progress outside the list is clamped for display alone: 57 shows the last level and -3 shows
  // the first.
  for (int bad : {57, -3}) {
    OpenLevels(bad);
    int shown = bad < 0 ? 0 : Last();
    EXPECT_EQ(Tile(shown, "Status"), "Selected") << bad;
    EXPECT_EQ(GameStat::instance->levelId, shown);
    EXPECT_EQ(store().GetInt("Mode1Pref"), bad);  // nothing stored is changed
  }
}

}  // namespace
