#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "game/content/course_geometry.h"
#include "game/content/level_builder.h"
#include "game/content/vehicle_builder.h"
#include "game/vehicle/bike_control.h"
#include "tests/game/game_fixture.h"

using namespace game::content;
using testing_support::GameTest;

namespace {

// The course pieces as the level builder makes them, joined flush at z = 0 and ridden
// by the standard bike at 100 km/h: the body's vertical speed across the join stays
// within 0.3 m/s of what it was on the first piece.
struct PieceJoin {
  const char* name;
  std::vector<PieceData> pieces;  // the road from z = -200 to z = 200, joined at z = 0
};

PieceData Box(float z0, float z1) {
  PieceData p;
  p.type = "box";
  p.position = {0, -0.5f, 0.5f * (z0 + z1)};
  p.size = {8, 1, z1 - z0};
  return p;
}

PieceData Curve(float z0, float angle, float radius) {
  PieceData p;
  p.type = "curve";
  p.position = {0, 0, z0};
  p.width = 8;
  p.radius = radius;
  p.angle = angle;
  return p;
}

// A gentle curve from z0 to about z = 0 and the box that carries on from its end.
std::vector<PieceData> CurveThenBox(float z0) {
  const float radius = 2000.0f;
  PieceData c = Curve(z0, glm::degrees(-z0 / radius), radius);
  const glm::vec3 end = c.position + CurveEnd(c);
  PieceData b;
  b.type = "box";
  b.rotation = {0, c.angle, 0};
  b.size = {8, 1, 200};
  b.position = end + engine::math::Euler(0, c.angle, 0) * glm::vec3(0, -0.5f, 100);
  return {Box(-200, z0), c, b};
}

class CourseJoin : public GameTest, public ::testing::WithParamInterface<PieceJoin> {};

TEST_P(CourseJoin, TheBikeRidesAcrossAsOnOneSurface) {
  const PieceJoin& join = GetParam();
  LevelData level;
  level.name = join.name;
  level.pieces = join.pieces;
  level.start = {0, 1, -190};
  level.finish = {0, 0, 150};
  level.autopilot.speed = 100.0f;
  level.timeLimit = 30;
  WaterData sea;
  sea.position = {0, -8, 0};
  sea.size = {600, 600};
  level.water.push_back(sea);
  LevelRide& ride = StartRide(world(), level, *LoadContent({}).vehicles[0]);
  engine::Object& bike = *ride.vehicle.get();
  auto* body = bike.GetComponent<engine::Rigidbody>()->body();
  // The waypoints: straight on, or round the curve that follows the join.
  auto* pilot = bike.GetComponent<Autopilot>();
  pilot->waypoints.clear();
  for (float z = -190; z <= 0; z += 10) pilot->waypoints.push_back({0, 1, z});
  pilot->waypoints.push_back({0, 1, 60});
  while (bike.node().position().z < -8.0f && world().clock().time < 20) Frames(1);
  const float speed = bike.GetComponent<game::BikeControl>()->speed / 2.7f * 3.6f;
  ASSERT_GT(speed, 90.0f) << join.name << " reached only " << speed << " km/h";
  const float baseline = body->LinearVelocity().y;
  float worst = 0.0f;
  while (bike.node().position().z < 6.0f && world().clock().time < 25) {
    Frames(1);
    worst = std::max(worst, std::fabs(body->LinearVelocity().y - baseline));
  }
  EXPECT_LT(worst, 0.3f) << join.name << ": vertical speed changed by " << worst << " m/s";
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, CourseJoin,
    ::testing::Values(PieceJoin{"box to box", {Box(-200, 0), Box(0, 200)}},
                      PieceJoin{"box to short boxes", {Box(-200, 0), Box(0, 2), Box(2, 4), Box(4, 6), Box(6, 200)}},
                      PieceJoin{"box to curve", {Box(-200, 0), Curve(0, 30, 300)}},
                      PieceJoin{"curve to box", CurveThenBox(-40)}),
    [](const ::testing::TestParamInfo<PieceJoin>& param) {
      std::string n = param.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

}  // namespace
