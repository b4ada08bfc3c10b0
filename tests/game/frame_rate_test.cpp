// The ride does not depend on the frame rate: the same input held for the same game
// time brings the bike to the same place at 30, 60 and 144 frames per second (a
// slower phone must not ride a different course).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/math.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_control.h"
#include "game/pieces/course_pieces.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

struct RideEnd {
  glm::vec3 position{0.0f};
  float heading = 0.0f;
  float speed = 0.0f;
  float wheelie = 0.0f;
  float roll = 0.0f;
};

std::string Describe(const RideEnd& e) {
  char line[160];
  std::snprintf(line, sizeof line, "at (%.3f, %.3f, %.3f) heading %.2f speed %.2f wheelie %.2f roll %.2f", e.position.x,
                e.position.y, e.position.z, e.heading, e.speed, e.wheelie, e.roll);
  return line;
}

struct Ride {
  const char* name;
  float throttle;  // accelFwd
  float steerAmount;
  bool nitro;
  double seconds;
  bool track = false;  // the test track (hump, ramp) instead of flat ground
  bool sideSlope = false;  // a long slope rising to the right: the body wants to roll
};

class FrameRateTest : public GameTest, public ::testing::WithParamInterface<Ride> {
protected:
  RideEnd RideAt(double fps) {
    rt = std::make_unique<app::Runtime>(testing_support::TestOptions());
    const Ride& r = GetParam();
    if (r.track) BuildTestTrackCourse(world());
    else AddBox(world(), nullptr, "Flat", {0, -0.5f, 300}, {600, 1, 800}, {});
    if (r.sideSlope)  // 2 m up over 12 m across, 200 m long, the bike's left wheel track on it
      AddRamp(world(), nullptr, "Slope", {-4, 0, 110}, 200, 12, 2, {}, engine::math::Euler(0, 90, 0));
    BikeControl* bike = SpawnTestBike(world(), {0, 1.2f, 0}).GetComponent<BikeControl>();
    bike->controlMode = ControlMode::touch;
    world().RunFor(1.0, 1.0 / fps);  // settle on the suspension
    bike->accelFwd = r.throttle;
    bike->steerAmount = r.steerAmount;
    bike->shift = r.nitro;
    world().RunFor(r.seconds, 1.0 / fps);
    RideEnd end;
    end.position = bike->node().position();
    end.heading = bike->node().eulerAngles().y;
    end.speed = bike->speed;
    end.wheelie = bike->Wheelie;
    end.roll = engine::math::DeltaAngle(0, bike->node().eulerAngles().z);
    return end;
  }
};

TEST_P(FrameRateTest, SameInputSamePlaceAt30_60And144FramesPerSecond) {
  const RideEnd ref = RideAt(60);
  for (double fps : {30.0, 144.0}) {
    const RideEnd end = RideAt(fps);
    SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps: " + Describe(end) + "; 60 fps: " + Describe(ref));
    const float travelled = glm::length(ref.position - glm::vec3(0, 1.2f, 0));
    // A few centimetres per ten metres: physics steps are fixed; only the frame's share
    // of the work may differ, and it must not steer the ride.
    EXPECT_LT(glm::length(end.position - ref.position), 0.02f * travelled + 0.05f);
    EXPECT_NEAR(engine::math::DeltaAngle(ref.heading, end.heading), 0.0f, 2.0f);
    EXPECT_NEAR(end.speed, ref.speed, 0.02f * ref.speed + 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Rides, FrameRateTest,
                         ::testing::Values(Ride{"straight", 1.0f, 0.0f, false, 6.0},
                                           Ride{"turning", 0.8f, 0.4f, false, 5.0},
                                           Ride{"nitro", 1.0f, 0.0f, true, 10.0},
                                           Ride{"hump_and_ramp", 1.0f, 0.0f, false, 5.0, true},
                                           Ride{"turn_over_the_hump", 0.7f, 0.15f, false, 5.0, true},
                                           Ride{"onto_a_side_slope", 0.6f, 0.0f, false, 6.0, false, true}),
                         [](const ::testing::TestParamInfo<Ride>& p) { return std::string(p.param.name); });

}  // namespace
