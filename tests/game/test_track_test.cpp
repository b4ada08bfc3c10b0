#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_body.h"
#include "engine/ui/ui_driver.h"
#include "game/scenes/test_track.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/scenes.h"
#include "game/state/sound_mixers.h"
#include "game/vehicle/bike_control.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

class TestTrackTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    world().LoadScene(kTestTrackScene);
    Frames(2);
    bike = world().Find("Bike")->GetComponent<BikeControl>();
    ASSERT_NE(bike, nullptr);
  }
  BikeControl* bike = nullptr;
  engine::UiDriver driver{*rt->ui};
};

TEST_F(TestTrackTest, OnScreenControlsDriveTheBikeThroughTouchInput) {
  ASSERT_EQ(driver.Press("Canvas/DrivingControls/Accelerate"), "");
  EXPECT_EQ(bike->controlMode, ControlMode::touch);
  EXPECT_FLOAT_EQ(bike->accelFwd, 1.0f);
  ASSERT_EQ(driver.Press("Canvas/DrivingControls/SteerLeft"), "");
  EXPECT_FLOAT_EQ(bike->steerAmount, -1.0f);
  Frames(30);
  EXPECT_GT(bike->speed, 5.0f);
  EXPECT_LT(bike->steer, 0.0f);
  EXPECT_EQ(driver.Release("Canvas/DrivingControls/Accelerate"), "");
  EXPECT_EQ(driver.Release("Canvas/DrivingControls/SteerLeft"), "");
  EXPECT_FLOAT_EQ(bike->accelFwd, 0.0f);
  EXPECT_FLOAT_EQ(bike->steerAmount, 0.0f);
  // A driving key hands control back to the keyboard.
  rt->input.KeyDown(273);
  Frames(1);
  EXPECT_EQ(bike->controlMode, ControlMode::simple);
}

TEST_F(TestTrackTest, PauseStopsGameTimeAndShowsTheSettings) {
  EXPECT_EQ(driver.Tap("Canvas/DrivingControls/Pause"), "");
  Frames(1);
  EXPECT_EQ(world().timeScale(), 0.0);
  EXPECT_TRUE(world().Find("Canvas/PausePanel")->activeInHierarchy());
  EXPECT_EQ(driver.ReadText("Canvas/PausePanel/Settings/Quality").value_or("?"), "Medium");
  EXPECT_EQ(driver.Tap("Canvas/PausePanel/Settings/QualityPrev"), "");
  EXPECT_EQ(store().GetInt("Quality"), 0);
  EXPECT_EQ(driver.Tap("Canvas/PausePanel/Settings/Resume"), "");
  Frames(1);
  EXPECT_EQ(world().timeScale(), 1.0);
  EXPECT_FALSE(world().Find("Canvas/PausePanel")->activeInHierarchy());
  // Hidden now: a tap where it was does nothing.
  EXPECT_EQ(driver.Tap("Canvas/PausePanel/Settings/QualityNext"), "");
  EXPECT_EQ(store().GetInt("Quality"), 0);
}

TEST_F(TestTrackTest, BikeThatLeavesTheCourseIsPutBackAtTheStart) {
  auto* rb = bike->object().GetComponent<engine::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  rb->Teleport({150, 5, 40}, glm::quat(1, 0, 0, 0));  // past the ground's edge, in the air
  float lowest = 1e9f;
  bool reset = false;
  for (int i = 0; i < 60 * 10 && !reset; ++i) {
    Frames(1);
    const glm::vec3 p = bike->node().position();
    lowest = std::min(lowest, p.y);
    reset = std::abs(p.x) < 1 && std::abs(p.z) < 1;
  }
  EXPECT_TRUE(reset);
  EXPECT_GT(lowest, kTestTrackFallHeight - 5);
  EXPECT_LT(glm::length(rb->body()->LinearVelocity()), 1.0f);
  Frames(120);  // and it rides on from there: stands on the ground near the start
  EXPECT_NEAR(bike->node().position().y, 0.6f, 0.7f);
}

// The track starts its music at the stored volumes, set through the settings panel's
// own operations (the panel's sliders already stand at the first-run values).
TEST_F(TestTrackTest, MixersStartAtTheStoredVolumes) {
  float music = 1234, sfx = 1234;
  ASSERT_TRUE(rt->mixers.music->GetFloat("MusicVol", music));
  ASSERT_TRUE(rt->mixers.sfx->GetFloat("SFXVol", sfx));
  EXPECT_NEAR(music, 20 * std::log10(0.2f), 1e-3);
  EXPECT_NEAR(sfx, -6.0206f, 1e-3);
}

}  // namespace
