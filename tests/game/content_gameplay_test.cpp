#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "tests/game/shipped_content.h"
#include "game/content/level_builder.h"
#include "game/play/content_level.h"
#include "game/play/game_manager.h"
#include "game/play/level_stat.h"
#include "game/scenes/scenes.h"
#include "game/state/game_stat.h"
#include "game/vehicle/bike_control.h"
#include "game/world/player_general_script.h"
#include "tests/game/game_fixture.h"

using namespace game;
using namespace game::content;
using testing_support::GameTest;

namespace {

using testing_support::Shipped;

// The player's own folder on top of the shipped content (its broken level refused).
const ContentSet& WithOwn() {
  static const ContentSet set = LoadContent({{}, ShippedContentDir().parent_path() / "tests/app/own_content", false});
  return set;
}

class ContentInPlay : public GameTest {
protected:
  // Plays the level; returns the stunt poses the rider was given.
  std::set<int> Play(const ContentSet& set, std::size_t index, int vehicle);

private:
  void PlayInto(const ContentSet& set, std::size_t index, int vehicle, std::set<int>& poses);
};

class CampaignInPlay : public ContentInPlay, public ::testing::WithParamInterface<int> {};

// A level of the content played in the gameplay scene on the real course rules: the
// autopilot takes the controls when the countdown has ended and rides to the finish;
// the finish pays 350 × the level number plus the stunts, and nothing is left unpaid.
TEST_P(CampaignInPlay, TheAutopilotPlaysTheLevelToItsFinish) { Play(Shipped(), static_cast<std::size_t>(GetParam()), 0); }

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignInPlay, ::testing::Range(0, 12));

// The stunt pose is drawn from 1 to 3: one seeded run through the campaign's stunt
// levels, one after the other on the first two vehicles, shows all three.
TEST_F(ContentInPlay, TheCampaignsStuntsShowEveryPose) {
  std::set<int> poses;
  for (int vehicle : {0, 1})
    for (std::size_t level : {1u, 2u, 8u, 9u, 10u, 11u})
      for (int p : Play(Shipped(), level, vehicle)) poses.insert(p);
  EXPECT_EQ(poses, (std::set<int>{1, 2, 3}));
}

// The player's own level and vehicle, given with --content, load and play.
TEST_F(ContentInPlay, ThePlayersOwnLevelAndVehiclePlay) {
  ASSERT_EQ(WithOwn().levels.size(), Shipped().levels.size() + 1);
  ASSERT_EQ(WithOwn().refused.size(), 1u);
  EXPECT_EQ(WithOwn().vehicles[3]->name, "My Green Bike");
  Play(WithOwn(), WithOwn().levels.size() - 1, 3);
}

std::set<int> ContentInPlay::Play(const ContentSet& set, std::size_t index, int vehicle) {
  std::set<int> poses;
  [&] { PlayInto(set, index, vehicle, poses); }();
  return poses;
}

void ContentInPlay::PlayInto(const ContentSet& set, std::size_t index, int vehicle, std::set<int>& poses) {
  ASSERT_LT(index, set.levels.size());
  const LevelData& level = set.levels[index];
  store().SetInt("TotalCoins", 0);
  // The level and vehicle are chosen before the scene is built, as the menu does.
  if (!GameStat::instance) {
    world().LoadScene(kGameplayScene);
    Frames(1);
  }
  GameStat::instance->levelId = static_cast<int>(index);
  GameStat::instance->vehicleId = vehicle;
  world().LoadScene(kGameplayScene);
  Frames(1);
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  // The scene's level and vehicle lists, as the scene file would hold them.
  gm->levels.clear();
  for (const LevelData& l : set.levels) gm->levels.push_back(GameplayLevel(l));
  gm->playerBikeData.bikePrafabs.clear();
  for (const auto& v : set.vehicles) gm->playerBikeData.bikePrafabs.push_back(GameplayVehicle(*v));
  gm->playerBikeData.finishBikes.assign(gm->playerBikeData.bikePrafabs.size(),
                                        gm->playerBikeData.finishBikes.front());
  gm->playerBikeData.startPos->node().SetPosition(level.start);
  Frames(1);
  ASSERT_TRUE(gm->activeLevel);
  EXPECT_EQ(gm->activeLevel->object().GetComponent<LevelContent>()->data.name, level.name);
  // The vehicle comes at once, or when the opening fly-by ends.
  for (int i = 0; i < 60 * 30 && !gm->activePlayer; ++i) Frames(1);
  ASSERT_TRUE(gm->activePlayer);
  if (!gm->showCutscene) Frames(60 * 9 + 5);  // the countdown
  engine::Object& bike = gm->activePlayer->object();
  auto& pilot = bike.AddComponent<Autopilot>();
  pilot.waypoints = gm->activeLevel->object().GetComponent<LevelContent>()->Waypoints();
  pilot.plan = level.autopilot;
  pilot.Resync();
  const int health = bike.GetComponent<PlayerGeneralScript>()->health;
  double t = 0;
  while (!gm->gameOver && t < level.timeLimit * 2) {
    Frames(1);
    t += 1.0 / 60.0;
    if (gm->inWater) pilot.Resync();  // put back at a checkpoint: ride on from there
    if (gm->activeCharacter)
      if (auto* animator = gm->activeCharacter->GetComponent<engine::Animator>())
        if (int pose = animator->GetInteger("Stunt"); pose > 0) poses.insert(pose);
  }
  Frames(60 * 8);  // the finish sequence pays
  const int falls = health - bike.GetComponent<PlayerGeneralScript>()->health;
  std::cout << level.name << ": " << (gm->gameOver ? "finished" : "NOT FINISHED") << " in " << t << " s, falls "
            << falls << ", stunt coins " << gm->stuntReward << ", coins " << store().GetInt("TotalCoins")
            << ", ride time " << gm->rideTime << " s (bronze " << level.medals.bronze << ")\n";
  EXPECT_TRUE(gm->gameOver) << level.name;
  EXPECT_EQ(store().GetInt("TotalCoins"), 350 * static_cast<int>(index + 1) + gm->stuntReward) << level.name;
}

}  // namespace

namespace {

// The chosen level's data decides the opening cutscene: a level with one plays it first
// and the vehicle comes when it ends; a level without one starts the countdown.
using ContentCutscene = GameTest;

TEST_F(ContentCutscene, TheChosenLevelsDataDecidesTheOpeningCutscene) {
  for (const bool withCutscene : {true, false}) {
    SCOPED_TRACE(withCutscene);
    std::size_t index = 0;
    while (index < Shipped().levels.size() && Shipped().levels[index].cutscene.has_value() != withCutscene) ++index;
    ASSERT_LT(index, Shipped().levels.size());
    rt = std::make_unique<app::Runtime>(testing_support::TestOptions());
    world().LoadScene(kGameplayScene);
    Frames(1);
    GameStat::instance->levelId = static_cast<int>(index);
    world().LoadScene(kGameplayScene);  // built again for the chosen level
    Frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->showCutscene, withCutscene);
    EXPECT_EQ(static_cast<bool>(gm->activePlayer), !withCutscene);
    if (!withCutscene) continue;
    Frames(static_cast<int>(60 * Shipped().levels[index].cutscene->duration) + 5);
    EXPECT_TRUE(gm->activePlayer);  // the fly-by's end created the vehicle
  }
}

}  // namespace
