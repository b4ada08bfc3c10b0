#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_body.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_template.h"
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
    // The rider's animation clears a crash and rights the bike at once (its own rule,
    // tested with the rider); these tests are about the controller alone.
    if (auto* rider = bike->object().GetComponentInChildren<BikeAnimation>()) rider->SetEnabled(false);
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
    EXPECT_FLOAT_EQ(wc->node().localPosition().x, 0.0f);
  }
  EXPECT_FALSE(bike->NeutralGear);  // automatic gears
}

// Every creation value lands on both physics wheels. The tuning differs from the
// wheel's own defaults wherever the rule allows (only the forward asymptote value 0.5
// is the same), so a creation step left out shows.
TEST_F(BikeControlTest, CreationSetsEveryWheelParameterFromTheTuning) {
  const engine::JointSpring springDefaults;
  const engine::WheelFrictionCurve curveDefaults;
  BikeControl* tuned = nullptr;
  world().Build("Tuned", [&](engine::Object& root) {
    BikeTemplate().build(root);
    root.node().SetPosition({20, 1.2f, 0});
    tuned = root.GetComponent<BikeControl>();
    BikeSetting& s = tuned->bikeSetting;
    s.springs = 41000.0f;
    s.dampers = 3600.0f;
    s.stiffness = 1.25f;
    tuned->bikeWheels.setting = {0.33f, 900.0f, 0.25f};  // radius, weight, travel
  });
  ASSERT_NE(tuned, nullptr);
  ASSERT_NE(tuned->bikeSetting.springs, springDefaults.spring);
  ASSERT_NE(tuned->bikeSetting.dampers, springDefaults.damper);
  for (float v : {0.4f, 0.8f, 0.75f, 0.2f}) ASSERT_TRUE(v != curveDefaults.extremumSlip && v != curveDefaults.asymptoteSlip);
  ASSERT_NE(0.75f, curveDefaults.asymptoteValue);
  for (auto& w : tuned->wheels) {
    engine::PhysicsWheel* pw = w.collider.get() ? w.collider.get()->wheel() : nullptr;
    ASSERT_NE(pw, nullptr);
    EXPECT_FLOAT_EQ(pw->SuspensionDistance(), 0.25f);  // wheel default 0.3
    EXPECT_FLOAT_EQ(pw->SuspensionSpring().spring, 41000.0f);
    EXPECT_FLOAT_EQ(pw->SuspensionSpring().damper, 3600.0f);
    EXPECT_FLOAT_EQ(pw->SuspensionSpring().targetPosition, springDefaults.targetPosition);  // kept
    EXPECT_FLOAT_EQ(pw->Radius(), 0.33f);  // wheel default 0.5
    EXPECT_FLOAT_EQ(pw->Mass(), 900.0f);   // wheel default 20
    const engine::WheelFrictionCurve fwd = pw->ForwardFriction();
    EXPECT_FLOAT_EQ(fwd.asymptoteValue, 0.5f);
    EXPECT_FLOAT_EQ(fwd.extremumSlip, 0.4f);
    EXPECT_FLOAT_EQ(fwd.asymptoteSlip, 0.8f);
    EXPECT_FLOAT_EQ(fwd.extremumValue, curveDefaults.extremumValue);  // kept
    const engine::WheelFrictionCurve side = pw->SidewaysFriction();
    EXPECT_FLOAT_EQ(side.asymptoteValue, 0.75f);
    EXPECT_FLOAT_EQ(side.extremumSlip, 0.2f);
    EXPECT_FLOAT_EQ(side.asymptoteSlip, 0.5f);
    EXPECT_FLOAT_EQ(side.extremumValue, curveDefaults.extremumValue);
  }
  // The rear wheel's grip follows the slip rule from the first step on; the front keeps
  // the tuned stiffness.
  const engine::PhysicsWheel* front = tuned->wheels[0].collider.get()->wheel();
  EXPECT_FLOAT_EQ(front->ForwardFriction().stiffness, 1.25f);
  EXPECT_FLOAT_EQ(front->SidewaysFriction().stiffness, 1.25f);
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
  const float dt = static_cast<float>(kStep);
  const float rate = bike->bikeSetting.speedWheelie;  // 30
  // Firing at speed 100: the wheelie grows by speedWheelie · dt / (speed / 50) a frame.
  bike->Wheelie = 10.0f;
  bike->shifting = true;
  bike->speed = 100.0f;
  bike->OnFrame();
  EXPECT_NEAR(bike->Wheelie, 10.0f + rate * dt / 2.0f, 1e-4);
  // Faster means a slower rise: at 200 half as much.
  bike->Wheelie = 10.0f;
  bike->speed = 200.0f;
  bike->OnFrame();
  EXPECT_NEAR(bike->Wheelie, 10.0f + rate * dt / 4.0f, 1e-4);
  // Held on, it reaches the top and is clamped there at the start of each frame.
  bike->speed = 60.0f;
  for (int i = 0; i < 500; ++i) bike->OnFrame();
  EXPECT_LE(bike->Wheelie, bike->bikeSetting.maxWheelie + rate * dt / 1.2f);
  EXPECT_GT(bike->Wheelie, bike->bikeSetting.maxWheelie - 1.0f);
  // Not firing: falls back towards 0 by speedWheelie · 2 · dt · 1.3 a frame, not below.
  bike->shifting = false;
  bike->Wheelie = 25.0f;
  bike->OnFrame();
  EXPECT_NEAR(bike->Wheelie, 25.0f - rate * 2.0f * dt * 1.3f, 1e-4);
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

// Full lock at low speed, reduced in proportion to speed above maxSteerAngle (30) speed
// units, never below a thirtieth.
TEST_F(BikeControlTest, SteerAngleFallsWithSpeed) {
  struct Case {
    float speed;
    float angle;  // front wheel, steer 1
  };
  const Case cases[] = {{0.0f, 30.0f}, {15.0f, 30.0f}, {30.0f, 30.0f}, {60.0f, 15.0f}, {120.0f, 7.5f},
                        {900.0f, 1.0f}, {3000.0f, 1.0f}};
  for (const Case& c : cases) {
    bike->steer = bike->steerAmount = 1.0f;
    body->SetLinearVelocity({0, 0, c.speed / 2.7f});
    Steps(1);
    engine::PhysicsWheel* front = bike->wheels[0].collider.get()->wheel();
    EXPECT_NEAR(front->SteerAngle(), c.angle, 1e-3) << "speed " << c.speed;
    EXPECT_FLOAT_EQ(Rear()->SteerAngle(), 0.0f);
  }
}

// In reverse (gear 0, rolling backwards or standing) the pedal's sign is turned, so
// "back" drives the bike backwards through the negative reverse ratio; at speed 100 and
// above, and in any forward gear, it is not.
TEST_F(BikeControlTest, ThrottleIsInvertedInReverseBelowSpeed100) {
  struct Case {
    int gear;
    float speed;
    float pedal;
    float accel;
  };
  const Case cases[] = {{0, 0.0f, -1.0f, 1.0f}, {0, 50.0f, -0.5f, 0.5f}, {0, 120.0f, -1.0f, -1.0f}, {1, 50.0f, -1.0f, -1.0f}};
  for (const Case& c : cases) {
    bike->currentGear = c.gear;
    bike->Backward = true;
    bike->shiftDelay = 1e9f;  // no gear change in this step
    bike->accelFwd = 0.0f;
    bike->accelBack = c.pedal;
    body->SetLinearVelocity({0, 0, -c.speed / 2.7f});
    Steps(1);
    EXPECT_FLOAT_EQ(bike->accel, c.accel) << "gear " << c.gear << " speed " << c.speed;
    EXPECT_EQ(bike->Backward, c.gear == 0);
  }
}

// Braking with the throttle held makes the rear wheel slide: its slip moves towards
// slipBrake (3) by throttle · 0.01 a step and its grip is the tuned stiffness over the
// slip; the front wheel keeps its grip.
TEST_F(BikeControlTest, RearWheelLosesGripUnderTheBrake) {
  bike->slip = 1.0f;
  bike->accelFwd = 1.0f;
  bike->brake = true;
  Steps(100);
  const float slip = 3.0f - 2.0f * std::pow(0.99f, 100.0f);
  EXPECT_NEAR(bike->slip, slip, 1e-3);
  const float grip = bike->bikeSetting.stiffness;
  EXPECT_NEAR(Rear()->ForwardFriction().stiffness, grip / slip, 1e-3);
  EXPECT_NEAR(Rear()->SidewaysFriction().stiffness, grip / slip, 1e-3);
  EXPECT_FLOAT_EQ(Rear()->BrakeTorque(), bike->bikeSetting.brakePower);
  engine::PhysicsWheel* front = bike->wheels[0].collider.get()->wheel();
  EXPECT_FLOAT_EQ(front->ForwardFriction().stiffness, grip);
  // Let go of the brake: the slip heals towards 1 by 0.02 a step and the grip returns.
  bike->brake = false;
  Steps(300);
  EXPECT_NEAR(bike->slip, 1.0f, 0.01f);
  EXPECT_NEAR(Rear()->ForwardFriction().stiffness, grip, 0.01f * grip);
}

// The body is kept upright: a roll is cancelled within a step, upside down is kept as
// upside down (flipRotate 180), and a crashed bike is left lying.
TEST_F(BikeControlTest, UprightKeepingCancelsTheRoll) {
  struct Case {
    float roll;
    bool crash;
    float expected;
  };
  const Case cases[] = {{12.0f, false, 0.0f}, {-25.0f, false, 0.0f}, {170.0f, false, 180.0f}, {40.0f, true, 40.0f}};
  // The rider rights a crashed bike on its own; that is not the controller's rule.
  if (auto* rider = bike->object().GetComponentInChildren<game::BikeAnimation>()) rider->SetEnabled(false);
  for (const Case& c : cases) {
    bike->crash = c.crash;
    rbc->Teleport(bike->node().position(), engine::math::Euler(0, 0, c.roll));
    body->SetAngularVelocity({0, 0, 0});
    Steps(1);
    EXPECT_NEAR(engine::math::DeltaAngle(c.expected, bike->node().eulerAngles().z), 0.0f, 0.5f) << c.roll;
    bike->crash = false;
    rbc->Teleport(bike->node().position() + glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
    Settle();
  }
}

// Step 8g's airborne pull: with neither wheel on the ground the body gets (0, -10000, 0)
// once per physics step. Read literally the rule sits in the per-wheel step and would
// add it once per wheel, twice a step: with the 1000 kg body that is 3 g instead of 2 g
// of pull, and the shipped levels' jumps (tuned with it once) fall short in five of
// twelve. The nitro step (8e) is read once per step too: its own timings, 10 s to empty
// and 4 s to refire, decide that (NitroEmptiesInAboutTenSecondsAndRefiresAbove20).
TEST_F(BikeControlTest, AirbornePullIsAddedOncePerPhysicsStep) {
  rbc->Teleport({60, 200, 0}, glm::quat(1, 0, 0, 0));  // far above anything
  body->SetLinearVelocity({0, 0, 0});
  Steps(3);
  ASSERT_FALSE(bike->grounded);
  const float dt = static_cast<float>(kStep);
  float v0 = body->LinearVelocity().y;
  Steps(1);
  float v1 = body->LinearVelocity().y;
  // v1 = (v0 + a·dt)·(1 − drag·dt), a = g + F/m.
  float a = (v1 / (1.0f - body->Drag() * dt) - v0) / dt;
  EXPECT_NEAR(a, -9.81f - 10000.0f / body->Mass(), 0.05f);
}

}  // namespace
