// Every level of the campaign as a player starts it: once the countdown or the opening
// cutscene is over the driving controls and the HUD are there, and the booster's glow
// ends with the stunt it started.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/object.h"
#include "game/content/content_library.h"
#include "game/play/game_manager.h"
#include "game/play/gameplay_scene.h"
#include "game/vehicle/performing_stunt.h"
#include "tests/game/game_fixture.h"

using testing_support::GameTest;

namespace {

const char* const kDrivingInterface[] = {
    "Canvas/DrivingControls/SteerLeft", "Canvas/DrivingControls/SteerRight", "Canvas/DrivingControls/Brake",
    "Canvas/DrivingControls/Accelerate", "Canvas/DrivingControls/Nitro",     "Canvas/DrivingControls/Pause",
    "Canvas/DrivingControls/Camera",     "Canvas/DrivingControls/Reposition", "Canvas/HUD",
    "Canvas/LevelNo"};

using CampaignStart = testing_support::ScriptGameTest;

TEST_F(CampaignStart, EveryLevelShowsTheControlsOnceTheStartIsOver) {
  const auto& levels = game::content::GameContent(world()).levels;
  ASSERT_GE(levels.size(), 1u);
  for (std::size_t id = 0; id < levels.size(); ++id) {
    SCOPED_TRACE("level " + std::to_string(id + 1) + " " + levels[id].name);
    game::ChooseLevelAndVehicle(world(), static_cast<int>(id), 0);
    // The countdown brings the controls at 9 s; a cutscene ends by its own clock.
    float start = levels[id].cutscene ? levels[id].cutscene->duration + 0.5f : 9.2f;
    ASSERT_EQ(Run("scene 2\nwait " + std::to_string(start) + "\n"), 0) << out.str();
    for (const char* path : kDrivingInterface) EXPECT_TRUE(Shown(path)) << path;
  }
}

// The skip button ends a cutscene early; the controls come all the same.
TEST_F(CampaignStart, SkippingTheCutsceneShowsTheControls) {
  const auto& levels = game::content::GameContent(world()).levels;
  std::size_t id = 0;
  while (id < levels.size() && !levels[id].cutscene) ++id;
  if (id == levels.size()) GTEST_SKIP() << "no level has a cutscene";
  game::ChooseLevelAndVehicle(world(), static_cast<int>(id), 0);
  ASSERT_EQ(Run("scene 2\nwait 2.2\ntap Canvas/Skip\nwait 0.2\n"), 0) << out.str();
  EXPECT_EQ(out.str().find("note:"), std::string::npos) << out.str();
  for (const char* path : kDrivingInterface) EXPECT_TRUE(Shown(path)) << path;
}

// A booster's stunt pose is drawn at random; poses whose clips end through the stunt
// handlers (not the rider's own end) used to leave the booster's glow on to the finish.
// Level 3 is ridden with a few seeds until such stunts were seen; the glow goes out with
// each stunt.
TEST_F(CampaignStart, TheBoostGlowEndsWithTheStunt) {
  const auto& levels = game::content::GameContent(world()).levels;
  ASSERT_GE(levels.size(), 3u);
  int glowed = 0, ended = 0;
  for (unsigned seed = 1; seed <= 12 && ended < 2; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    app::RuntimeOptions options = testing_support::TestOptions();
    options.seed = seed;
    rt = std::make_unique<app::Runtime>(options);
    game::ChooseLevelAndVehicle(world(), 2, 0);
    ASSERT_EQ(Run("scene 2\nwait 9.2\nautopilot on\n"), 0) << out.str();
    game::GameManager* gm = game::GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    engine::Object* rider = gm->activeCharacter.get();
    ASSERT_NE(rider, nullptr);
    auto* stunts = rider->GetComponentInChildren<game::PerformingStunt>(true);
    ASSERT_NE(stunts, nullptr);
    int paid = stunts->paid();
    for (int frame = 0; frame < 60 * 60 && !gm->gameOver; ++frame) {
      Frames(1);
      if (Shown("Canvas/BoostFX")) ++glowed;
      if (stunts->paid() != paid) {
        paid = stunts->paid();
        ++ended;
        EXPECT_FALSE(Shown("Canvas/BoostFX")) << "after a stunt paid at frame " << frame;
      }
    }
  }
  EXPECT_GT(glowed, 0) << "no booster lit the glow";
  EXPECT_GT(ended, 0) << "no stunt ended through the stunt handlers";
}

}  // namespace
