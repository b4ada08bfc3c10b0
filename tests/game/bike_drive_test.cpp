// Measured driving checks of the bike on our physics: rest, rolling, top speed,
// braking and a ramp jump.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_control.h"
#include "game/pieces/course_pieces.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

constexpr double kStep = 0.02;

class BikeDriveTest : public GameTest {
protected:
  void Spawn(glm::vec3 at = kTestTrackStart) {
    bike = SpawnTestBike(world(), at).GetComponent<BikeControl>();
    ASSERT_NE(bike, nullptr);
    bike->controlMode = ControlMode::touch;
    rb = bike->myRigidbody.get()->body();
  }
  void Seconds(double s) { world().RunFor(s, kStep); }
  // Runs while steering back towards the line x = 0, heading +z, as a player would.
  void SecondsOnTheLine(double s) {
    for (double t = 0; t < s; t += kStep) {
      float x = bike->node().position().x;
      float heading = engine::math::DeltaAngle(0, bike->node().eulerAngles().y);
      bike->steerAmount = engine::math::Clamp(-(0.3f * x + 0.05f * heading), -0.3f, 0.3f);
      world().Frame(kStep);
    }
  }
  engine::PhysicsWheel* Wheel(int i) { return bike->wheels[static_cast<std::size_t>(i)].collider.get()->wheel(); }
  float Roll() { return engine::math::DeltaAngle(0, bike->node().eulerAngles().z); }
  BikeControl* bike = nullptr;
  engine::PhysicsBody* rb = nullptr;
};

TEST_F(BikeDriveTest, AtRestBothWheelsSitAtTheirTargetPositionWithoutCreep) {
  BuildTestTrackCourse(world());
  Spawn();
  Seconds(3);
  glm::vec3 p0 = bike->node().position();
  Seconds(2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Wheel(i)->IsGrounded());
    // The suspension preload holds the wheel at target position 0.5 of its 0.2 travel.
    EXPECT_NEAR(Wheel(i)->Compression(), 0.1f, 0.01f) << i;
  }
  EXPECT_LT(glm::length(bike->node().position() - p0), 0.005f);
  EXPECT_NEAR(Roll(), 0.0f, 0.5f);
}

TEST_F(BikeDriveTest, CoastingFrontWheelTurnsAtRoadSpeed) {
  AddBox(world(), nullptr, "Flat", {0, -0.5f, 500}, {400, 1, 1200}, {});
  Spawn({0, 1.2f, 0});
  Seconds(1);
  bike->accelFwd = 1;
  SecondsOnTheLine(8);
  bike->accelFwd = 0;
  rb->SetDrag(0);           // roll freely: nothing slows the body but the tyres
  bike->SetEnabled(false);  // coast: no brake torque from the idle rule
  Wheel(0)->SetBrakeTorque(0);
  Wheel(1)->SetBrakeTorque(0);
  Wheel(1)->SetMotorTorque(0);
  // The bike's wheels are heavy (1000 kg, 45 kg·m² of spin inertia): at 35 m/s the
  // front tyre closes the lag the acceleration left with a time constant of about
  // I·v/(r²·C) ≈ 0.6 s, so it is given a few of those to roll free.
  Seconds(2);
  float v = glm::dot(rb->LinearVelocity(), bike->node().forward());
  ASSERT_GT(v, 3.0f);
  float expected = v / (2.0f * engine::math::kPi * 0.3f) * 60.0f;
  EXPECT_NEAR(Wheel(0)->Rpm(), expected, expected * 0.02f);
}

TEST_F(BikeDriveTest, FullThrottleOnTheFlatSettlesInTopGearBelowTheLimit) {
  AddBox(world(), nullptr, "Flat", {0, -0.5f, 3000}, {400, 1, 6400}, {});
  Spawn({0, 1.2f, 0});
  Seconds(1);
  bike->accelFwd = 1;
  SecondsOnTheLine(110);
  float s1 = bike->speed;
  SecondsOnTheLine(10);
  float s2 = bike->speed;
  EXPECT_EQ(bike->currentGear, static_cast<int>(bike->bikeSetting.gears.size()) - 1);
  EXPECT_LT(s2, bike->bikeSetting.LimitForwardSpeed);
  EXPECT_GT(s2, 30.0f);
  EXPECT_NEAR(s2, s1, 0.02f * s2) << "still accelerating";
  EXPECT_NEAR(Roll(), 0.0f, 2.0f);
}

TEST_F(BikeDriveTest, BrakingFromSpeedStops) {
  AddBox(world(), nullptr, "Flat", {0, -0.5f, 500}, {400, 1, 1200}, {});
  Spawn({0, 1.2f, 0});
  Seconds(1);
  bike->accelFwd = 1;
  SecondsOnTheLine(12);
  ASSERT_GT(bike->speed, 40.0f);
  // The back control brakes both wheels with brakePower.
  bike->accelFwd = 0;
  bike->accelBack = -1;
  double t = 0;
  while (bike->speed > 0.5f && t < 15) {
    SecondsOnTheLine(0.1);
    t += 0.1;
  }
  EXPECT_LT(bike->speed, 0.5f);
  EXPECT_LT(t, 6.0);
  EXPECT_NEAR(Roll(), 0.0f, 2.0f);
}

TEST_F(BikeDriveTest, RampJumpLandsOnBothWheelsAndDrivesOn) {
  BuildTestTrackCourse(world());
  Spawn();
  Seconds(1);
  bike->accelFwd = 1;
  bool flew = false;
  bool landed = false;
  double t = 0;
  while (t < 60 && !landed) {
    Seconds(kStep);
    t += kStep;
    bool air = !Wheel(0)->IsGrounded() && !Wheel(1)->IsGrounded();
    if (air && bike->node().position().z > 60) flew = true;
    if (flew && Wheel(0)->IsGrounded() && Wheel(1)->IsGrounded()) landed = true;
  }
  ASSERT_TRUE(flew) << "never left the ramp; z=" << bike->node().position().z;
  ASSERT_TRUE(landed);
  float zLanded = bike->node().position().z;
  // Two seconds on: at the speed it lands with, three would reach the wall at z = 180.
  Seconds(2);
  EXPECT_GT(bike->node().position().z, zLanded + 5.0f);
  EXPECT_TRUE(Wheel(0)->IsGrounded() || Wheel(1)->IsGrounded());
  EXPECT_NEAR(Roll(), 0.0f, 3.0f);
  EXPECT_FALSE(std::isnan(bike->node().position().y));
}

}  // namespace
