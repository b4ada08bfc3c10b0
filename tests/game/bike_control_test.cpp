#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_body.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_control.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

constexpr double kStep = 0.02;  // one physics step per frame

class BikeControlTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    BuildTestTrackCourse(world());
    bike = SpawnTestBike(world()).GetComponent<BikeControl>();
    ASSERT_NE(bike, nullptr);
    rbc = bike->myRigidbody.get();
    ASSERT_NE(rbc, nullptr);
    body = rbc->body();
    bike->controlMode = ControlMode::touch;
    Settle();
  }
  // Lets the bike come to rest on its wheels with no input.
  void Settle() { Steps(50); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world().Frame(kStep);
  }
  engine::PhysicsWheel* Rear() {
    engine::WheelCollider* wc = bike->wheels[1].collider.get();
    return wc ? wc->wheel() : nullptr;
  }
  BikeControl* bike = nullptr;
  engine::Rigidbody* rbc = nullptr;
  engine::PhysicsBody* body = nullptr;
};

TEST_F(BikeControlTest, CreationBuildsTwoWheelsInTheCentrePlane) {
  ASSERT_EQ(bike->wheels.size(), 2u);
  EXPECT_FALSE(bike->wheels[0].drive);
  EXPECT_TRUE(bike->wheels[1].drive);
  EXPECT_FLOAT_EQ(bike->wheels[0].maxSteer, bike->bikeSetting.maxSteerAngle);
  EXPECT_FLOAT_EQ(bike->wheels[1].maxSteer, 0.0f);
  EXPECT_NE(world().Find("Bike/WheelFrontWheelCollider"), nullptr);
  EXPECT_NE(world().Find("Bike/WheelBackWheelCollider"), nullptr);
  for (auto& w : bike->wheels) {
    engine::WheelCollider* wc = w.collider.get();
    ASSERT_NE(wc, nullptr);
    engine::PhysicsWheel* pw = wc->wheel();
    ASSERT_NE(pw, nullptr);
    EXPECT_FLOAT_EQ(wc->node().localPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(pw->Radius(), 0.3f);
    EXPECT_FLOAT_EQ(pw->SuspensionSpring().spring, 35000.0f);
    EXPECT_FLOAT_EQ(pw->ForwardFriction().extremumSlip, 0.4f);
    EXPECT_FLOAT_EQ(pw->SidewaysFriction().asymptoteValue, 0.75f);
  }
  EXPECT_FALSE(bike->NeutralGear);  // automatic gears
}

TEST_F(BikeControlTest, AutomaticGearsAtZeroAndOne) {
  struct Case {
    int gear;
    float accel;
    float speedMs;  // body speed, metres per second
    int expected;
  };
  const Case cases[] = {
      {0, 1.0f, 0.0f, 1},    // from reverse with throttle: up, only below speed 5
      {0, 1.0f, 3.0f, 0},    // speed 8.1: stays
      {1, -1.0f, 0.0f, 0},   // braking to below speed 1 in first: down to reverse
      {1, -1.0f, 2.0f, 1},   // speed 5.4: stays
  };
  for (const Case& c : cases) {
    bike->currentGear = c.gear;
    bike->shiftDelay = 0;
    bike->accelFwd = c.accel > 0 ? c.accel : 0;
    bike->accelBack = c.accel < 0 ? c.accel : 0;
    body->SetLinearVelocity({0, 0, c.speedMs});
    Steps(1);
    EXPECT_EQ(bike->currentGear, c.expected) << "gear " << c.gear << " accel " << c.accel << " v " << c.speedMs;
    body->SetLinearVelocity({0, 0, 0});
    bike->accelFwd = bike->accelBack = 0;
    Settle();
  }
}

TEST_F(BikeControlTest, GearChangesInsideTheDelayAreRefused) {
  bike->currentGear = 2;
  bike->shiftDelay = 0;
  bike->ShiftUp();
  EXPECT_EQ(bike->currentGear, 3);
  bike->ShiftUp();  // within 1 s of an up-shift
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 3);
  bike->SetEnabled(false);  // let time pass without the automatic gearbox
  world().RunFor(1.01, kStep);
  bike->SetEnabled(true);
  bike->currentGear = 3;
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 2);
  bike->ShiftDown();  // within 0.1 s of a down-shift
  EXPECT_EQ(bike->currentGear, 2);
  bike->SetEnabled(false);
  world().RunFor(0.11, kStep);
  bike->SetEnabled(true);
  bike->currentGear = 2;
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 1);
}

TEST_F(BikeControlTest, ManualGearsPassThroughNeutral) {
  bike->bikeSetting.automaticGear = false;
  bike->NeutralGear = false;
  bike->currentGear = 0;
  auto up = [&] {
    bike->shiftDelay = 0;
    bike->ShiftUp();
  };
  auto down = [&] {
    bike->shiftDelay = 0;
    bike->ShiftDown();
  };
  up();
  EXPECT_EQ(bike->currentGear, 0);
  EXPECT_TRUE(bike->NeutralGear);
  up();
  EXPECT_EQ(bike->currentGear, 1);
  EXPECT_FALSE(bike->NeutralGear);
  down();
  EXPECT_EQ(bike->currentGear, 0);
  EXPECT_TRUE(bike->NeutralGear);
  down();
  EXPECT_EQ(bike->currentGear, 0);
  EXPECT_FALSE(bike->NeutralGear);
  down();  // reverse without neutral: nothing lower
  EXPECT_EQ(bike->currentGear, 0);
}

TEST_F(BikeControlTest, EngineSpeedAbove5500IsResetTo5200) {
  bike->motorRPM = 5800.0f;  // 0.95 × 5800 alone is above 5500
  Steps(1);
  EXPECT_FLOAT_EQ(bike->motorRPM, 5200.0f);
}

TEST_F(BikeControlTest, SpeedLimiterCutsTorqueAndBrakesWith2000) {
  bike->bikeSetting.LimitForwardSpeed = 10.0f;
  bike->currentGear = 1;
  bike->accelFwd = 1.0f;
  bike->wantedRPM = 5500.0f;
  body->SetLinearVelocity({0, 0, 5.0f});  // speed 13.5
  Steps(1);
  engine::PhysicsWheel* rear = Rear();
  ASSERT_NE(rear, nullptr);
  EXPECT_FLOAT_EQ(rear->MotorTorque(), 0.0f);
  EXPECT_FLOAT_EQ(rear->BrakeTorque(), 2000.0f);
}

TEST_F(BikeControlTest, NitroEmptiesInAboutTenSecondsAndRefiresAbove20) {
  bike->bikeSetting.LimitForwardSpeed = 1e6f;
  bike->shift = true;
  int steps = 0;
  while (bike->powerShift > 0.0f && steps < 2000) {
    bike->currentGear = 3;
    body->SetLinearVelocity({0, 0, 25.0f});  // speed 67.5, above 50
    Steps(1);
    ++steps;
  }
  EXPECT_NEAR(steps * kStep, 10.0, 0.05);
  EXPECT_FLOAT_EQ(bike->curTorque, bike->bikeSetting.bikePower);
  // Spent: no more firing until the charge is back above 20 (4 s at 5 per second).
  int refill = 0;
  bike->currentGear = 3;
  body->SetLinearVelocity({0, 0, 25.0f});
  Steps(1);  // still held at 0: firing is locked out
  EXPECT_FALSE(bike->shifmotor);
  bike->shift = false;
  while (!bike->shifmotor && refill < 1000) {
    body->SetLinearVelocity({0, 0, 25.0f});
    Steps(1);
    ++refill;
  }
  EXPECT_NEAR(refill * kStep, 4.0, 0.1);
  EXPECT_GT(bike->powerShift, 20.0f);
}

TEST_F(BikeControlTest, WheelieGrowsOnlyWithNitroAndStaysInBounds) {
  bike->shifting = false;
  bike->Wheelie = 25.0f;
  bike->OnFrame();  // not firing: falls back towards 0
  EXPECT_LT(bike->Wheelie, 25.0f);
  bike->Wheelie = 1000.0f;  // clamped at the start of a frame
  bike->OnFrame();
  EXPECT_LE(bike->Wheelie, bike->bikeSetting.maxWheelie);
  bike->Wheelie = -5.0f;
  bike->OnFrame();
  EXPECT_GE(bike->Wheelie, 0.0f);
}

TEST_F(BikeControlTest, TippedOverBikeIsRightedAfterJustOverTwoSeconds) {
  bike->crash = true;  // nothing straightens it while it lies there
  rbc->Teleport(bike->node().position() + glm::vec3(0, -0.3f, 0), engine::math::Euler(0, 30, 90));
  body->SetLinearVelocity({0, 0, 0});
  bike->resetTime = 0;
  int frames = 0;
  float lastY = bike->node().position().y;
  float jump = 0;
  while (frames < 200) {
    world().Frame(kStep);
    ++frames;
    float y = bike->node().position().y;
    jump = y - lastY;
    lastY = y;
    float roll = bike->node().eulerAngles().z;
    if (roll < 1.0f || roll > 359.0f) break;
  }
  EXPECT_GT(frames * kStep, 2.0);
  EXPECT_LE(frames * kStep, 2.2);
  EXPECT_GT(jump, 2.5f);  // lifted 3 units (minus one step of fall)
  EXPECT_NEAR(bike->node().eulerAngles().y, 30.0f, 2.0f);  // heading kept
  EXPECT_FLOAT_EQ(bike->resetTime, 0.0f);
}

TEST_F(BikeControlTest, TipOverTimerHoldsWhileMovingFast) {
  bike->crash = true;
  bike->resetTime = 1.5f;
  bike->speed = 20.0f;
  rbc->Teleport(bike->node().position(), engine::math::Euler(0, 0, 90));
  bike->ResetBike();
  EXPECT_FLOAT_EQ(bike->resetTime, 1.5f);
}

}  // namespace
