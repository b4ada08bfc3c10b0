/*
 * Checks the distance bar on a small course built in code, and then in the gameplay scene.
 * TotalDistanceHandler compares the vehicle with the finish on each frame and fills a slider,
 * either in world units along a straight line or as a fraction of a path. The tests move the bike,
 * run a frame so that the handler can measure, and read the slider. TotalDistanceTravelled is
 * tested on its own through the line it logs when destroyed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/path/path_components.h"
#include "engine/ui/slider.h"
#include "engine/physics/rigidbody.h"
#include "game/play/game_manager.h"
#include "game/scenes/scenes.h"
#include "game/vehicle/bike_control.h"
#include "game/world/total_distance.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {

// The pointers refer to objects that belong to `w`, so they are good for as long as the Course
// lives. The build order matters: the projector takes the path, and the handler takes the bike,
// the finish and the slider, so those must exist first.
struct Course {
  engine::World w;
  engine::Object* bike = nullptr;
  engine::Object* finish = nullptr;
  engine::Slider* slider = nullptr;
  TotalDistanceHandler* handler = nullptr;
  engine::SplineProjector* projector = nullptr;
  engine::PathComponent* path = nullptr;

  // Start 500 units from the finish along z; a straight path from the start to it.
  explicit Course(bool calculate, bool withPath) {
    engine::log::SetQuiet(true);
    finish = &w.CreateObject("Finish");
    finish->node().SetPosition({0, 0, 500});
    w.Build("Path", [&](engine::Object& o) {
      path = &o.AddComponent<engine::PathComponent>();
      // Without points the path component is still there but its spline is empty, which is the
      // case that falls back to a straight line.
      if (withPath) path->spline.SetPoints({{0, 0, 0}, {0, 0, 250}, {0, 0, 500}});
    });
    bike = &w.Build("Bike", [&](engine::Object& o) {
      projector = &o.AddComponent<engine::SplineProjector>();
      projector->SetPath(path);
    });
    slider = &w.CreateObject("Bar").AddComponent<engine::Slider>();
    w.Build("Distance", [&](engine::Object& o) {
      handler = &o.AddComponent<TotalDistanceHandler>();
      handler->vehicle = bike;
      handler->finishPoint = finish;
      handler->distanceSlider = slider;
      handler->calculate = calculate;
    });
    // This first frame lets the handler start while the bike is still at the origin, which fixes
    // the total at 500.
    w.Frame(0.02);
  }
  void MoveTo(float z) {
    // The handler measures during a frame, so a new position shows on the slider only after one
    // has run.
    bike->node().SetPosition({0, 0, z});
    w.Frame(0.02);
  }
};

TEST(TotalDistanceHandler, StraightLineModeFillsTowardTheFinish) {
  Course c(true, true);
  EXPECT_FLOAT_EQ(c.handler->totalDistance, 500.0f);
  EXPECT_FLOAT_EQ(c.slider->maxValue, 500.0f);
  // The bar shows the total minus what is left: 500 - 200 = 300. At z = -100 what is left is 600,
  // so `distance` goes to -100 while the slider stops at 0.
  c.MoveTo(300);  // 200 from the finish
  EXPECT_FLOAT_EQ(c.slider->value(), 300.0f);
  c.MoveTo(-100);  // farther away than at the start: held at the minimum
  EXPECT_FLOAT_EQ(c.handler->distance, -100.0f);
  EXPECT_FLOAT_EQ(c.slider->value(), 0.0f);
  c.MoveTo(500);
  EXPECT_FLOAT_EQ(c.slider->normalizedValue(), 1.0f);
}

TEST(TotalDistanceHandler, PathModeShowsTheFractionTravelled) {
  Course c(false, true);
  // 125 of the path's 500 units is 0.25. In this mode the slider runs from 0 to 1 instead of up to
  // the length of the course.
  c.MoveTo(125);
  EXPECT_FLOAT_EQ(c.slider->maxValue, 1.0f);
  EXPECT_NEAR(c.slider->value(), 0.25f, 0.005f);
  nlohmann::json j;
  c.handler->Inspect(j);
  EXPECT_NEAR(j["fill"].get<float>(), 0.25f, 0.005f);
}

TEST(TotalDistanceHandler, WithoutAPathItMeasuresInAStraightLine) {
  Course c(false, false);
  c.MoveTo(300);
  // Path mode was asked for, yet the bar reads in world units up to 500, as in straight-line mode.
  EXPECT_FLOAT_EQ(c.slider->value(), 300.0f);
  EXPECT_FLOAT_EQ(c.slider->maxValue, 500.0f);
}

TEST(TotalDistanceHandler, StartsMeasuringOnceTheVehicleIsThere) {
  Course c(true, true);
  c.handler->vehicle = nullptr;  // as if started before the vehicle was placed
  engine::World& w = c.w;
  TotalDistanceHandler* late = nullptr;
  w.Build("Late", [&](engine::Object& o) {
    // This handler gets neither a vehicle nor a slider, so it also shows that measuring works
    // without a bar to fill.
    late = &o.AddComponent<TotalDistanceHandler>();
    late->finishPoint = c.finish;
  });
  w.Frame(0.02);
  EXPECT_FLOAT_EQ(late->totalDistance, 0.0f);
  late->vehicle = c.bike;
  c.MoveTo(100);
  // The total is taken on the first frame that has a vehicle. MoveTo places the bike at z = 100
  // before that frame, so the total is 500 - 100 = 400 and the distance covered starts at 0.
  EXPECT_FLOAT_EQ(late->totalDistance, 400.0f);
  EXPECT_FLOAT_EQ(late->distance, 0.0f);
}

TEST(TotalDistanceTravelled, LogsTheSummedDistanceWhenDestroyed) {
  engine::log::SetQuiet(true);
  engine::World w;
  std::vector<std::string> lines;
  // The listener still receives lines while the log is quiet. It holds a reference to `lines`, so
  // it has to be removed before that vector goes away.
  int id = engine::log::AddListener([&](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
  engine::Object& o = w.Build("Meter", [](engine::Object& m) { m.AddComponent<TotalDistanceTravelled>(); });
  o.node().SetPosition({3, 0, 0});
  w.Frame(0.02);
  o.node().SetPosition({3, 0, 4});
  w.Frame(0.02);
  w.DestroyNow(o);
  engine::log::RemoveListener(id);
  ASSERT_FALSE(lines.empty());
  // Each frame adds the length of its own move: 3 along x, then 4 along z, makes 7. The straight
  // line from start to end would give 5.
  EXPECT_EQ(lines.back(), "Total distance travelled:7");
}

using DistanceSceneTest = testing_support::GameTest;

TEST_F(DistanceSceneTest, TheGameplaySceneBarFillsTowardTheFinish) {
  world().LoadScene(kGameplayScene);
  GameManager* gm = nullptr;
  // The manager and its player appear some frames after the load, so the instance is looked up
  // again on each pass. The limit of 1200 frames turns a scene that never gets ready into a failed
  // assertion instead of an endless loop.
  for (int i = 0; i < 60 * 20 && !(gm && gm->activePlayer); ++i) {
    Frames(1);
    gm = GameManager::instance.in(world());
  }
  ASSERT_TRUE(gm && gm->activePlayer);
  auto* bar = dynamic_cast<TotalDistanceHandler*>(gm->totalDistance.get());
  ASSERT_NE(bar, nullptr);
  // It runs on the driving interface, shown with the controls.
  for (int i = 0; i < 60 * 15 && !bar->isActiveAndEnabled(); ++i) Frames(1);
  ASSERT_TRUE(bar->isActiveAndEnabled());
  Frames(1);
  engine::Slider* slider = bar->distanceSlider.get();
  ASSERT_NE(slider, nullptr);
  EXPECT_NEAR(slider->normalizedValue(), 0.0f, 0.02f);
  // Rules out a course of almost no length, on which the fractions below would mean nothing.
  EXPECT_GT(bar->totalDistance, 10.0f);
  // Halfway to the finish, then at it (straight-line or along the level's path alike).
  BikeControl* bike = gm->activePlayer.get();
  glm::vec3 start = bike->node().position(), finish = gm->finishObj->node().position();
  // The move goes through the rigidbody, and one unit up keeps the bike from being placed at the
  // bare height of the start and finish points.
  bike->myRigidbody->Teleport(glm::mix(start, finish, 0.5f) + glm::vec3(0, 1, 0), bike->node().rotation());
  Frames(1);
  // In a straight line the midpoint leaves half the distance, hence 0.5. A path may bend, so the
  // point on it nearest to the midpoint can lie well away from half its length, and only a loose
  // lower bound is checked.
  if (bar->calculate) EXPECT_NEAR(slider->normalizedValue(), 0.5f, 0.05f);
  else EXPECT_GT(slider->normalizedValue(), 0.2f);
  bike->myRigidbody->Teleport(finish + glm::vec3(0, 1, 0), bike->node().rotation());
  Frames(1);
  EXPECT_GT(slider->normalizedValue(), 0.9f);
}

}  // namespace
