// The follow camera: dashboard, view cycling, manual righting, the follow view's
// line of sight, field-of-view easing, the crash look-at and the light switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_component.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "engine/fx/screen_effects.h"
#include "game/play/game_manager.h"
#include "game/vehicle/play_links.h"
#include "game/scenes/scenes.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_template.h"
#include "game/vehicle/dashboard.h"
#include "game/vehicle/light_bar.h"
#include "game/pieces/course_pieces.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;
namespace m = engine::math;

namespace {

// Turns the x axis by q and measures where it lands in the xy plane, so the result is signed
// degrees from -180 to 180. A quarter turn about z sends x to (0, 1, 0) and gives 90. The value is
// the whole rotation only when q turns purely about z.
float ZTurn(const glm::quat& q) {
  glm::vec3 x = q * glm::vec3(1, 0, 0);
  return std::atan2(x.y, x.x) * m::kRad2Deg;
}

// A bike whose controller stays disabled (its values are the test's), a camera
// following it and the dashboard.
class BikeCameraTest : public GameTest {
protected:
  // The order matters: the bike must exist before the camera takes it and its CameraTarget as
  // targets, and the camera before the dashboard's handles are stored in BikeUI. No frame has run
  // when a test starts.
  void SetUp() override {
    GameTest::SetUp();
    bikeObject = &world().Instantiate(BikeTemplate(), glm::vec3(0, 1.2f, 0), glm::quat(1, 0, 0, 0));
    bike = bikeObject->GetComponent<BikeControl>();
    bikeObject->GetComponent<engine::Rigidbody>()->body()->SetKinematic(true);  // stays where it is put
    // The rider would right a crashed bike at once; here a crash stays a crash.
    bikeObject->GetComponentInChildren<BikeAnimation>()->SetEnabled(false);
    world().Build("Main Camera", [&](engine::Object& o) {
      o.AddComponent<engine::CameraComponent>();
      camera = &o.AddComponent<BikeCamera>();
      camera->target = bikeObject;
      camera->target2 = bikeObject->Find("CameraTarget");
    });
    engine::Object& canvas = engine::CreateCanvas(world(), "Canvas");
    camera->BikeUI = BuildDashboard(world(), canvas);
  }
  engine::Object* bikeObject = nullptr;
  BikeControl* bike = nullptr;
  BikeCamera* camera = nullptr;
};

TEST_F(BikeCameraTest, TachometerNeedleFollowsEngineSpeedWithinItsRange) {
  struct Case {
    float rpm, angle;
  };
  // The expected angles follow rpm / 20 - 175, held between -180 and 90: 1000 gives 50 - 175 =
  // -125 and 5300 gives exactly 90. 9000 would give 275 and -200 would give -185, so these two
  // check the stops.
  for (Case c : {Case{0, -175}, Case{1000, -125}, Case{5300, 90}, Case{9000, 90}, Case{-200, -180}}) {
    bike->motorRPM = c.rpm;
    Frames(1);
    EXPECT_FLOAT_EQ(camera->thisAngle, c.angle) << c.rpm;
    // The needle turns by the negated angle. DeltaAngle compares around the circle, so at the
    // lower stop a reading of -180 still matches the wanted 180.
    EXPECT_NEAR(m::DeltaAngle(ZTurn(camera->BikeUI.tachometerNeedle->node().localRotation()), -c.angle), 0, 1e-3f)
        << c.rpm;
  }
}

TEST_F(BikeCameraTest, GearLabelShowsNeutralReverseOrTheGearInItsColour) {
  const engine::UiColor white{1, 1, 1, 1}, red{1, 0.22f, 0.18f, 1}, green{0.3f, 1, 0.4f, 1};
  struct Case {
    bool automatic, neutral;
    int gear;
    float speed;
    const char* text;
    engine::UiColor colour;
  };
  // With automatic gears a near standstill reads N even in gear 1 or 0. With manual gears the
  // speed plays no part: NeutralGear alone decides, so gear 3 at speed 0 still shows 3 and gear 0
  // at 20 shows N or R by the flag.
  const Case cases[] = {
      {true, false, 2, 30, "2", green},   {true, false, 1, 1, "N", white},  {true, false, 0, 0.5f, "N", white},
      {true, false, 0, 12, "R", red},     {false, true, 0, 20, "N", white}, {false, false, 0, 20, "R", red},
      {false, false, 3, 0, "3", green},
  };
  for (const Case& c : cases) {
    bike->bikeSetting.automaticGear = c.automatic;
    bike->NeutralGear = c.neutral;
    bike->currentGear = c.gear;
    bike->speed = c.speed;
    Frames(1);
    engine::Text* gear = camera->BikeUI.GearText.get();
    EXPECT_EQ(gear->text, c.text) << c.gear << " at " << c.speed;
    EXPECT_EQ(gear->color, c.colour) << c.gear << " at " << c.speed;
    // The speed is cut to a whole number, not rounded: 0.5 reads 0.
    EXPECT_EQ(camera->BikeUI.speedText->text, std::to_string(static_cast<int>(c.speed)));
  }
}

TEST_F(BikeCameraTest, NitroBarScalesWithTheCharge) {
  bike->powerShift = 35;
  Frames(1);
  EXPECT_FLOAT_EQ(camera->BikeUI.barShiftGUI->node().localScale().x, 0.35f);
}

TEST_F(BikeCameraTest, CameraSwitchCyclesThroughEveryViewAndBack) {
  ASSERT_EQ(camera->cameraSwitchView.size(), 3u);
  // Switch 0 is the follow view and 1 to 3 are the three switch views, so the cycle has four
  // stops. The last call leaves 1, from which the key press below must reach 2.
  for (int expected : {1, 2, 3, 0, 1}) {
    camera->CameraSwitch();
    EXPECT_EQ(camera->Switch, expected);
  }
  rt->input.KeyDown('c');
  Frames(1);
  rt->input.KeyUp('c');
  EXPECT_EQ(camera->Switch, 2);
}

TEST_F(BikeCameraTest, FollowViewSitsBehindAndAboveThePivotAtItsAngle) {
  Frames(1);
  // The camera aims at the pivot raised by height, not at the pivot itself, so distance and Angle
  // are measured from that raised point.
  glm::vec3 aim = bikeObject->Find("CameraTarget")->node().position() + glm::vec3(0, camera->height, 0);
  glm::vec3 offset = camera->node().position() - aim;
  EXPECT_NEAR(glm::length(offset), camera->distance, 1e-3f);
  EXPECT_NEAR(offset.y, camera->distance * std::sin(camera->Angle * m::kDeg2Rad), 1e-3f);
  // The bike stands unturned, heading along +z, so behind it means a negative z.
  EXPECT_LT(offset.z, 0.0f);
  EXPECT_EQ(std::string(camera->ViewName()), "follow");
}

TEST_F(BikeCameraTest, SceneryOnTheLineOfSightPullsTheCameraIn) {
  // A wall 3 m behind the bike, on the default layer.
  AddBox(world(), nullptr, "Wall", {0, 2, -3}, {10, 6, 0.5f}, {});
  Frames(2);
  glm::vec3 aim = bikeObject->Find("CameraTarget")->node().position() + glm::vec3(0, camera->height, 0);
  EXPECT_NEAR(glm::length(camera->node().position() - aim), camera->distance, 1e-3f) << "no mask: nothing blocks";
  // Bit 0 is the default layer, the one the wall is on. Until it is set the wall must leave the
  // distance alone.
  camera->lineOfSightMask = 1u << 0;
  Frames(2);
  float d = glm::length(camera->node().position() - aim);
  EXPECT_LT(d, camera->distance - 1.0f);
  // The wall is centred at z = -3 and 0.5 thick, so its near face is at -3 + 0.25 = -2.75; the
  // bound leaves 0.01 of slack.
  EXPECT_GT(camera->node().position().z, -2.76f) << "in front of the wall's near face";
  // The bike's own hull never blocks: a pivot inside it still gives the full distance.
  world().Find("Wall")->Destroy();
  // The mask stays set while the pivot moves to the bike's own origin with no height added, so the
  // hull would be the thing in the way.
  camera->target2 = bikeObject;
  camera->height = 0;
  Frames(2);
  EXPECT_NEAR(glm::length(camera->node().position() - bikeObject->node().position()), camera->distance, 1e-3f);
}

TEST_F(BikeCameraTest, FieldOfViewEasesTowardsTheMaximum) {
  auto* c = camera->object().GetComponent<engine::CameraComponent>();
  c->fieldOfView = 60;
  camera->maximumFOV = 90;
  Frames(1);
  // One frame closes 5 · dt of the remaining gap: 30 · 5 / 60 = 2.5, giving 62.5. After 120 more
  // frames the gap is below a thousandth of a degree, well inside the tolerance.
  EXPECT_NEAR(c->fieldOfView, 60 + 30 * 5.0f / 60.0f, 1e-3f);
  Frames(120);
  EXPECT_NEAR(c->fieldOfView, 90, 0.01f);
  camera->maximumFOV = 60;
  Frames(120);
  EXPECT_NEAR(c->fieldOfView, 60, 0.01f);
}

TEST_F(BikeCameraTest, AfterACrashTheCameraOnlyLooksAtTheRider) {
  Frames(1);
  // Taken after a normal follow frame. The bike then moves away, so an unchanged position shows
  // that following has stopped while the turning goes on.
  glm::vec3 before = camera->node().position();
  bike->crash = true;
  bikeObject->node().SetPosition({3, 1.2f, 4});
  Frames(1);
  EXPECT_EQ(camera->node().position(), before);
  glm::vec3 toRider = glm::normalize(bike->bikeSetting.bikerMan->node().position() - before);
  EXPECT_GT(glm::dot(camera->node().forward(), toRider), 0.9999f);
  EXPECT_EQ(std::string(camera->ViewName()), "crash");
}

TEST_F(BikeCameraTest, StuntViewWithoutAStuntEasesOverToTheView) {
  Frames(1);
  camera->Switch = 3;
  // Switch counts views from 1 because 0 is the follow view, so Switch 3 is element 2 of the list.
  const engine::Node& view = camera->cameraSwitchView[2]->node();
  float start = glm::length(camera->node().position() - view.position());
  Frames(1);
  float after = glm::length(camera->node().position() - view.position());
  // The bike is still, so the view is too, and one frame removes 2.5 · dt, a twenty-fourth, of the
  // distance.
  EXPECT_NEAR(after, start * (1 - 2.5f / 60.0f), 1e-3f);
  Frames(300);
  EXPECT_LT(glm::length(camera->node().position() - view.position()), 1e-3f);
  EXPECT_GT(glm::dot(camera->node().forward(), view.forward()), 0.9999f);
  // A view the vehicle lacks keeps the follow view.
  camera->Switch = 7;
  // One frame is enough to be at the full follow distance again: the way back is not eased.
  Frames(1);
  EXPECT_EQ(std::string(camera->ViewName()), "follow");
  glm::vec3 aim = bikeObject->Find("CameraTarget")->node().position() + glm::vec3(0, camera->height, 0);
  EXPECT_NEAR(glm::length(camera->node().position() - aim), camera->distance, 1e-3f);
}

TEST_F(BikeCameraTest, AStuntViewKeepsUpWithAVehicleAtSpeed) {
  Frames(1);
  camera->Switch = 1;
  const engine::Node& view = camera->cameraSwitchView[0]->node();
  for (int i = 0; i < 300; ++i) {  // 24 m/s along +z
    bikeObject->node().SetPosition(bikeObject->node().position() + glm::vec3(0, 0, 0.4f));
    Frames(1);
  }
  // Easing by 2.5 · dt alone would trail at this speed: 0.4 m gained per frame against a
  // twenty-fourth of the gap closed settles 9.2 m behind. The tight bound therefore needs the
  // camera to be carried along with the vehicle as well.
  EXPECT_LT(glm::length(camera->node().position() - view.position()), 0.01f);
  EXPECT_GT(glm::dot(camera->node().forward(), view.forward()), 0.9999f);
}

TEST_F(BikeCameraTest, DuringAStuntTheCameraClosesInThenCutsToTheView) {
  GameManager* gm = nullptr;
  world().Build("GameManager", [&](engine::Object& o) { gm = &o.AddComponent<GameManager>(); });
  Frames(1);
  gm->stunt = true;
  camera->Switch = 1;
  const engine::Node& view = camera->cameraSwitchView[0]->node();
  float start = glm::length(camera->node().position() - view.position());
  Frames(1);
  // During a stunt the share closed in a frame is delay1, in place of the slower easing used
  // without one.
  EXPECT_NEAR(glm::length(camera->node().position() - view.position()), start * (1 - camera->delay1), 1e-3f);
  EXPECT_FALSE(gm->stunt2);
  // Ten frames after the stunt's first one is 0.167 s, still short of the 0.2 s; the three that
  // follow make 0.217 s.
  Frames(10);
  EXPECT_FALSE(gm->stunt2);
  Frames(3);  // 0.2 s after the first frame of the stunt
  EXPECT_TRUE(gm->stunt2);
  bikeObject->node().SetPosition({0, 1.2f, 20});  // the view moves with the bike
  Frames(1);
  // Exact equality after a 20 m jump in one frame tells a cut from any easing.
  EXPECT_EQ(camera->node().position(), view.position());
  EXPECT_EQ(std::string(camera->ViewName()), "stunt 1");
  // A stunt over before the 0.2 s are up leaves the next one its close-in.
  gm->stunt = gm->stunt2 = false;
  camera->Switch = 0;
  Frames(30);  // the first stunt's pending cuts are all done
  // Cleared again after the wait, because a cut still pending from the first stunt may have set it
  // meanwhile, and the final check would then fail for the wrong reason.
  gm->stunt2 = false;
  gm->stunt = true;
  camera->Switch = 1;
  Frames(2);
  gm->stunt = false;
  // 15 frames are 0.25 s, so a cut started by this short stunt would have fallen due by now.
  Frames(15);
  EXPECT_FALSE(gm->stunt2);
}

TEST_F(BikeCameraTest, NitroKeySetsTheBoostFlagWhileHeld) {
  GameManager* gm = nullptr;
  world().Build("GameManager", [&](engine::Object& o) { gm = &o.AddComponent<GameManager>(); });
  rt->input.KeyDown('x');
  Frames(1);
  EXPECT_TRUE(gm->useBoost);
  // The flag must last as long as the key is down, not just for the frame of the press.
  Frames(5);
  EXPECT_TRUE(gm->useBoost);
  rt->input.KeyUp('x');
  Frames(1);
  EXPECT_FALSE(gm->useBoost);
}

TEST_F(BikeCameraTest, TheGameplayControllerReachesTheCameraThroughItsLink) {
  auto* link = FindLink<FollowCameraLink>(&camera->object());
  ASSERT_NE(link, nullptr);
  engine::Object& other = world().Instantiate(BikeTemplate(), glm::vec3(10, 1.2f, 0), glm::quat(1, 0, 0, 0));
  link->SetTargets(&other, other.Find("CameraTarget"));
  link->SetSwitch(3);
  link->SetMaximumFOV(90);
  EXPECT_FLOAT_EQ(link->maximumFOV(), 90);
  Frames(1);
  EXPECT_EQ(camera->Switch, 3);
  EXPECT_EQ(camera->bikeScript.get(), other.GetComponent<BikeControl>());
  EXPECT_EQ(camera->cameraSwitchView[0].get(), other.Find("CameraViews/View1")) << "the new vehicle's views";
  // fx is given only the world, not the link or the camera, so its answer shows that the switch
  // reached the world's effects.
  engine::ScreenEffects fx(world());
  link->SetScreenFilters(true);
  EXPECT_TRUE(fx.any());
  link->SetScreenFilters(false);
  EXPECT_FALSE(fx.any());
}

TEST_F(BikeCameraTest, RotPutsTheCameraAtTheSecondView) {
  // No frame runs in between: the camera is placed at once and exactly, with no easing.
  camera->Rot();
  EXPECT_EQ(camera->node().position(), camera->cameraSwitchView[1]->node().position());
}

TEST_F(BikeCameraTest, LightSwitchTogglesTheBarOnlyWhenTheVehicleHasOne) {
  // With no bar the press must not be counted either, or the first press after the bar is added
  // would give 0 instead of 1.
  camera->PoliceLightSwitch();
  EXPECT_EQ(camera->PLValue, 0);
  LightBar* bar = nullptr;
  // The bar joins the bike after the camera was set up and no frame follows, so the press itself
  // has to find it.
  world().Build("LightBar", [&](engine::Object& o) { bar = &o.AddComponent<LightBar>(); }, bikeObject);
  for (bool on : {true, false, true}) {
    camera->PoliceLightSwitch();
    EXPECT_EQ(camera->PLValue, on ? 1 : 0);
    EXPECT_EQ(bar->activeLight, on);
  }
}

// On the test track, through the on-screen reposition button.
class RestBikeTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    world().LoadScene(kTestTrackScene);
    Frames(60);
    bike = world().Find("Bike")->GetComponent<BikeControl>();
    camera = world().Find("Main Camera")->GetComponent<BikeCamera>();
    ASSERT_NE(bike, nullptr);
    ASSERT_NE(camera, nullptr);
  }
  // Signed roll: an euler z of 350 becomes -10, so a small lean to either side stays near 0 and
  // fabs gives its size.
  float Roll() const { return m::DeltaAngle(0, bike->node().eulerAngles().z); }
  // On its side and left there: a crashed bike is not straightened by the lean, and
  // the rider's own righting of a crash is off.
  void TipOver() {
    world().Find("Bike")->GetComponentInChildren<BikeAnimation>()->SetEnabled(false);
    bike->crash = true;
    bike->myRigidbody->Teleport(bike->node().position() + glm::vec3(0, 0.3f, 0), m::Euler(0, 30, 90));
  }
  BikeControl* bike = nullptr;
  BikeCamera* camera = nullptr;
  // This initializer runs when the fixture is constructed, before SetUp, so rt and its ui must
  // already exist by then.
  engine::UiDriver driver{*rt->ui};
};

TEST_F(RestBikeTest, RepositionSetsTheBikeUprightOnItsHeadingThenRests) {
  TipOver();
  Frames(1);
  // Read just before the tap so that the check below can show the button leaves this timer alone.
  float timer = bike->resetTime;
  ASSERT_EQ(driver.Tap("Canvas/DrivingControls/Reposition"), "");
  EXPECT_NEAR(camera->restTime, 2.0f, 0.02f) << "2 s, less at most the frame that delivered the tap";
  EXPECT_NEAR(Roll(), 0.0f, 1.0f);
  EXPECT_NEAR(bike->node().eulerAngles().y, 30.0f, 1.0f);
  EXPECT_EQ(bike->resetTime, timer) << "the tip-over timer is the controller's own";
  Frames(3);
  EXPECT_GT(bike->myRigidbody->body()->LinearVelocity().y, 1.0f) << "pushed up";
  // A second press within the 2 seconds does nothing.
  Frames(30);
  TipOver();
  Frames(1);
  ASSERT_EQ(driver.Tap("Canvas/DrivingControls/Reposition"), "");
  // TipOver laid the bike at 90 degrees. About 0.6 s have passed since the first press, so a roll
  // still above 60 means the second one was ignored.
  EXPECT_GT(std::fabs(Roll()), 60.0f);
}

TEST_F(RestBikeTest, TheNextTipOverIsStillRightedAfterTwoSecondsNotAtOnce) {
  rt->input.KeyDown('g');
  Frames(1);
  rt->input.KeyUp('g');
  // The frame that delivers the key also counts down, hence one frame less than 2 s.
  EXPECT_FLOAT_EQ(camera->restTime, 2.0f - 1.0f / 60.0f);
  // 240 frames are 4 s, which also outlasts the 2 s of restTime, so the next tip-over starts with
  // no reposition pending.
  Frames(240);  // lands and settles
  TipOver();
  Frames(30);
  EXPECT_GT(std::fabs(Roll()), 60.0f) << "righted too early";
  // Half a second was too early; these 150 frames bring the total to 3 s, past the controller's 2
  // s with time to come down again.
  Frames(150);
  EXPECT_LT(std::fabs(Roll()), 30.0f) << "the controller's recovery rights it after 2 s";
}

}  // namespace
