// Scene cameras and cutscene signals: occlusion pull-in, drift, orbit, look-at, touch
// zoom, the walking figure, the side readout and the cutscene receiver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/timeline.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera_component.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/play/game_manager.h"
#include "game/vehicle/bike_camera.h"
#include "game/world/cam_rotate.h"
#include "game/world/camera_animation.h"
#include "game/world/character_controller.h"
#include "game/world/character_script.h"
#include "game/pieces/course_pieces.h"
#include "game/world/look_at_player.h"
#include "game/world/player_camera_masking.h"
#include "game/world/rotate_camers.h"
#include "game/world/test.h"
#include "game/world/timeline_manager.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;
namespace m = engine::math;

namespace {

class SceneCamerasTest : public GameTest {
protected:
  // Runs the world in steps of 0.02 s, so Seconds(0.1) is five frames; the tolerances further down
  // leave room for sums taken in steps this coarse.
  void Seconds(double seconds) { world().RunFor(seconds, 0.02); }
};

// The camera is put back 10 m behind the player every frame by a placer, then the
// occlusion rule runs.
class Placer : public engine::Component {
public:
  glm::vec3 at{0, 1, -10};
  // Writing the position again each frame keeps a pull-in from carrying over: once nothing blocks
  // the view, the camera is simply back at z = -10.
  void OnLateFrame() override { node().SetPosition(at); }
};

TEST_F(SceneCamerasTest, OcclusionPullsTheCameraInFrontOfAWallButNotOfTriggersOrThePlayer) {
  engine::Object& player = world().Build("Player", [](engine::Object& o) {
    o.node().SetLocalPosition({0, 1, 0});
    // With the player at y = 1 this box sits at (0, 1, -2), right on the line from the player to
    // the camera, so it would block the view if the player's children counted.
    engine::Object& tail = o.world().CreateObject("Tail", &o);  // a part of the player, behind it
    tail.node().SetLocalPosition({0, 0, -2});
    tail.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
  });
  PlayerCameraMasking* masking = nullptr;
  engine::Object& cam = world().Build("Camera", [&](engine::Object& o) {
    // The placer is added ahead of the masking because the test relies on the reset coming first;
    // in the other order it would wipe out the pull-in before the position is read.
    o.AddComponent<Placer>();
    masking = &o.AddComponent<PlayerCameraMasking>();
    masking->player = &player;
  });
  Seconds(0.1);
  EXPECT_EQ(cam.node().position(), glm::vec3(0, 1, -10)) << "the player's own part lets the view through";
  // The tail goes first, leaving the trigger volume as the one thing on the sight line, so the
  // next check speaks for triggers alone.
  player.Find("Tail")->Destroy();
  AddBox(world(), nullptr, "Zone", {0, 1, -4}, {6, 6, 1}, {}, PieceCollider::Trigger);
  Seconds(0.1);
  EXPECT_EQ(cam.node().position(), glm::vec3(0, 1, -10)) << "a trigger volume lets the view through";

  engine::Object& wall = AddBox(world(), nullptr, "Wall", {0, 1, -6}, {6, 6, 1}, {});
  Seconds(0.1);
  // The wall is 1 thick around z = -6, so its face towards the player is at -5.5; the camera stops
  // 0.2 in front of that, at -5.3.
  EXPECT_NEAR(cam.node().position().z, -5.5f + 0.2f, 1e-4f);
  EXPECT_NEAR(cam.node().position().y, 1.0f, 1e-4f) << "a wall beyond the trigger volume still counts";
  // Only the layers in the mask count.
  wall.layer = 3;
  wall.GetComponent<engine::BoxCollider>()->Refresh();
  // Every bit but 3 is set, which takes the wall's new layer out of the mask; the wall still
  // stands there, yet the camera returns to the full 10 m.
  masking->occlusionLayerMask = ~(1u << 3);
  Seconds(0.1);
  EXPECT_EQ(cam.node().position(), glm::vec3(0, 1, -10));
}

TEST_F(SceneCamerasTest, CameraAnimationDriftsOnRealTimeAlsoWhilePaused) {
  engine::Object& target = world().CreateObject("Target");
  target.node().SetPosition({0, 0, 50});
  CameraAnimation* drift = nullptr;
  engine::Object& cam = world().Build("Camera", [&](engine::Object& o) {
    drift = &o.AddComponent<CameraAnimation>();
    drift->lookatTarget = &target;
    drift->speed = 1;
    drift->xAmplitude = 1;
    drift->yAmplitude = 1;
    drift->zAmplitude = 2;
  });
  // With the time scale at 0, a drift driven by scaled time would leave the camera where it
  // started, and the x and z checks would fail.
  world().SetTimeScale(0);
  Seconds(m::kPi);  // half a turn of the drift
  glm::vec3 p = cam.node().position();
  // x gains ∫sin = 2, y ∫cos = 0, z ∫|2 sin| = 4 over half a period.
  EXPECT_NEAR(p.x, 2.0f, 0.05f);
  EXPECT_NEAR(p.y, 0.0f, 0.05f);
  EXPECT_NEAR(p.z, 4.0f, 0.05f);
  glm::vec3 toTarget = glm::normalize(target.node().position() - p);
  // A dot product above 0.9999 allows an aiming error of about 0.8 degrees, measured from where
  // the camera has drifted to and not from its start.
  EXPECT_GT(glm::dot(cam.node().forward(), toTarget), 0.9999f);
}

TEST_F(SceneCamerasTest, CamRotateOrbitsTheFollowedVehicleNinetyDegreesInNineSeconds) {
  engine::Object& bike = world().CreateObject("Bike");
  bike.node().SetPosition({10, 0, 10});
  BikeCamera* follow = nullptr;
  world().Build("FollowCamera", [&](engine::Object& o) {
    follow = &o.AddComponent<BikeCamera>();
    follow->target = &bike;
    follow->SetEnabled(false);  // only its target is used here
  });
  engine::Object& orbit = world().Build("Orbit", [&](engine::Object& o) {
    o.node().SetLocalPosition({10, 2, 0});  // 10 m behind the bike
    o.AddComponent<CamRotate>().bikeCamera = follow;
  });
  // Ninety degrees in 9 s is 10 degrees per second; the offset from the bike goes from (0, 2, -10)
  // to (-10, 2, 0), which puts the camera at (0, 2, 10).
  Seconds(9);
  glm::vec3 p = orbit.node().position();
  // From -z of the bike a turn of +90 about up (z towards x) ends at -x.
  EXPECT_NEAR(p.x, 0.0f, 0.01f);
  EXPECT_NEAR(p.y, 2.0f, 1e-4f);
  EXPECT_NEAR(p.z, 10.0f, 0.01f);
  // A yaw of 90 faces +x, which from here is towards the bike: the camera turns along with its
  // orbit.
  EXPECT_NEAR(orbit.node().eulerAngles().y, 90.0f, 0.05f);
  // The orbit follows scaled time, unlike the drift above: two more seconds of turning would add
  // 20 degrees and move x to about 0.6.
  world().SetTimeScale(0);
  Seconds(2);
  EXPECT_NEAR(orbit.node().position().x, 0.0f, 0.01f);
}

TEST_F(SceneCamerasTest, LookAtPlayerFacesItsTargetUpright) {
  engine::Object& target = world().CreateObject("Target");
  target.node().SetPosition({5, 5, 5});
  engine::Object& looker = world().Build("Looker", [&](engine::Object& o) {
    o.AddComponent<LookAtPlayer>().target = &target;
  });
  Seconds(0.02);
  EXPECT_GT(glm::dot(looker.node().forward(), glm::normalize(glm::vec3(5, 5, 5))), 0.9999f);
  // A right vector without a vertical part means no roll, which the forward check alone would not
  // notice.
  EXPECT_NEAR(looker.node().right().y, 0.0f, 1e-5f);
}

TEST_F(SceneCamerasTest, TouchZoomDropsToSixtyThenEasesToFiftyAndBack) {
  engine::CameraComponent* cam = nullptr;
  world().Build("Main Camera", [&](engine::Object& o) {
    cam = &o.AddComponent<engine::CameraComponent>();
    cam->fieldOfView = 70;
    o.AddComponent<RotateCamers>();
  });
  engine::UiSystem& ui = *rt->ui;
  ui.Feed({7, engine::PointerPhase::Began, {100, 100}});
  Frames(1);  // resting finger: nothing
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70);
  float x = 100;
  // Each call moves the finger 5 further before running one frame, so every frame sees a fresh
  // movement; a finger that merely rests does not zoom, as checked above.
  auto drag = [&] {
    x += 5;
    ui.Feed({7, engine::PointerPhase::Moved, {x, 100}});
    Frames(1);
  };
  drag();
  // One frame of 1/60 s takes 10/60 off the clamped 60, giving about 59.83; without the clamp the
  // view would still be close to 70.
  EXPECT_NEAR(cam->fieldOfView, 60 - 10.0f / 60.0f, 1e-4f) << "clamped to 60, then a step towards 50";
  for (int i = 0; i < 600; ++i) drag();
  EXPECT_NEAR(cam->fieldOfView, 50, 0.01f);
  ui.Feed({7, engine::PointerPhase::Ended, {x, 100}});
  Frames(600);
  // After release the view settles at 60, not at the 70 it had before the first touch.
  EXPECT_NEAR(cam->fieldOfView, 60, 0.01f);
}

TEST_F(SceneCamerasTest, CharacterWalksFourUnitsPerSecondStraightAhead) {
  engine::Object& walker = world().Build("Walker", [](engine::Object& o) {
    o.node().SetLocalPosition({0, 1, 0});
    o.AddComponent<CharacterController>();
    o.AddComponent<CharacterScript>();
  });
  rt->input.KeyDown(273);  // up arrow: "Vertical" 1
  // The first second is left out of the measurement, since the axis is still building up and the
  // distance would fall short of 4.
  Seconds(1);              // the axis has reached 1
  glm::vec3 before = walker.node().position();
  Seconds(1);
  glm::vec3 moved = walker.node().position() - before;
  EXPECT_NEAR(moved.z, 4.0f, 0.05f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  EXPECT_NEAR(walker.node().eulerAngles().y, 0.0f, 1e-3f);
  rt->input.KeyUp(273);
  rt->input.KeyDown(275);  // right arrow: turns at 100 degrees per second
  // The same wait for the turning axis: after it, half a second at the full 100 degrees per second
  // gives the 50 checked below.
  Seconds(1.2);
  float before_y = walker.node().eulerAngles().y;
  Seconds(0.5);
  // DeltaAngle compares the headings across the 360 wrap, where a plain subtraction could be a
  // whole turn off.
  EXPECT_NEAR(m::DeltaAngle(before_y, walker.node().eulerAngles().y), 50.0f, 0.5f);
}

TEST_F(SceneCamerasTest, SideReadoutShowsWhetherTheOtherIsBeside) {
  engine::Object& other = world().CreateObject("Other");
  engine::Object& canvas = engine::CreateCanvas(world(), "Canvas");
  engine::Text& label = engine::CreateLabel(world(), canvas, "Vals", {}, "", 20);
  world().Build("Probe", [&](engine::Object& o) {
    auto& t = o.AddComponent<game::Test>();
    t.other = &other;
    t.vals = &label;
  });
  struct Case {
    glm::vec3 at;
    const char* shown;
  };
  // The probe sits unrotated at the origin, so x is sideways and its sign does not matter. The
  // sideways share of the direction decides these cases: (1, 0, 5) has about 0.2 and shows 0, (3,
  // 0, 3) has about 0.71 and shows 1.
  for (Case c : {Case{{5, 0, 0}, "1"}, Case{{-5, 0, 1}, "1"}, Case{{0, 0, 5}, "0"}, Case{{1, 0, 5}, "0"},
                 Case{{3, 0, 3}, "1"}}) {
    other.node().SetPosition(c.at);
    Frames(1);
    EXPECT_EQ(label.text, c.shown) << c.at.x << "," << c.at.z;
  }
}

TEST_F(SceneCamerasTest, CutsceneSignalsShowTheFadeAndReachTheController) {
  GameManager* gm = nullptr;
  world().Build("GameManager", [&](engine::Object& o) { gm = &o.AddComponent<GameManager>(); });
  engine::Object& canvas = engine::CreateCanvas(world(), "Canvas");
  engine::UiImage& fade = engine::CreateImage(world(), canvas, "Fade", {}, {0, 0, 0, 1});
  // Hidden at the start, so that finding it active later proves the signal switched it on.
  fade.object().SetActive(false);
  // The receiver is never handed the image itself; the controller's link is the only connection
  // the test sets up between the two.
  gm->ui.cutsceneFade = &fade;
  engine::Timeline* timeline = nullptr;
  TimelineManager* receiver = nullptr;
  world().Build("Cutscene", [&](engine::Object& o) {
    timeline = &o.AddComponent<engine::Timeline>();
    timeline->duration = 2;
    timeline->markers = {{1.5f, "PlayEvent"}};
    receiver = &o.AddComponent<TimelineManager>();
  });
  // Binding comes before any time runs, so the receiver is in place when the marker at 1.5 s is
  // passed.
  receiver->BindTo(*timeline);
  int ends = 0;
  timeline->onEnd.AddListener([&] { ++ends; });
  // The checks straddle the marker: at 1.4 s the fade must still be hidden, at 1.6 s it must show.
  Seconds(1.4);
  EXPECT_FALSE(fade.object().activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(fade.object().activeSelf());
  Seconds(1);
  // By now 2.6 s have run against a duration of 2, so a count of 1 also shows that the end is not
  // reported again on later frames.
  EXPECT_EQ(ends, 1);
}

}  // namespace
