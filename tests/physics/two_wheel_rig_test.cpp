/*
 * Drives a two-wheeled rig through motor torque, brake torque and steer angle and checks the
 * motion of its body. The fixture gives each of its tests a fresh world with ground and a settled
 * rig; a test then sets inputs on the front or rear wheel, steps the world for a span of simulated
 * seconds and reads the body's pose and velocity. An input stays on its wheel until it is
 * overwritten, so the tests that loop over cases clear what the next case must not inherit. The
 * determinism test builds its own worlds instead and compares two runs exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/physics/scenes/two_wheel_rig.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using test::kDt;
using test::StepFor;

class TwoWheelDriving : public testing::Test {
 protected:
  void SetUp() override {
    ground_ = scenes::BuildGround(world_);
    rig_ = scenes::BuildTwoWheelRig(world_, config_, {0.0f, scenes::RestHeight(config_), 0.0f});
    // Let the wheels take the weight first, so that start-up motion does not leak into a test's
    // readings.
    StepFor(world_, 0.5f);
  }
  // Degrees from +z towards +x: a forward of (1, 0, 1) gives 45, one along -x gives -90. Leaving
  // out f.y keeps pitch out of the result.
  float Heading() const {
    const glm::vec3 f = rig_.body->TransformDirection({0, 0, 1});
    return glm::degrees(std::atan2(f.x, f.z));
  }
  float Speed() const { return glm::length(rig_.body->LinearVelocity()); }

  // Members are destroyed in reverse order, so declaring the world first makes it outlive the
  // ground and rig built in it.
  PhysicsWorld world_;
  scenes::TwoWheelRigConfig config_;
  std::unique_ptr<Collider> ground_;
  scenes::TwoWheelRig rig_;
};

// Motor torques the controller produces: curTorque × gear ratio × efficiency.
TEST_F(TwoWheelDriving, ThrottleOnFlatAccelerates) {
  for (const float torque : {300.0f, 1350.0f}) {
    SCOPED_TRACE(testing::Message() << "torque " << torque);
    rig_.body->SetPosition({0.0f, scenes::RestHeight(config_), 0.0f});
    rig_.body->SetLinearVelocity({});
    rig_.rear->SetMotorTorque(torque);
    float last = 0.0f;
    for (int second = 1; second <= 4; ++second) {
      StepFor(world_, 1.0f);
      // Each reading must beat the previous one by more than 0.5 m/s, so passing all four seconds
      // means over 2 m/s at the end.
      EXPECT_GT(rig_.body->LinearVelocity().z, last + 0.5f) << "second " << second;
      last = rig_.body->LinearVelocity().z;
    }
    EXPECT_NEAR(Heading(), 0.0f, 0.5f);
    EXPECT_NEAR(rig_.body->Position().x, 0.0f, 0.05f);
    EXPECT_GT(rig_.rear->Rpm(), 0.0f);
    rig_.rear->SetMotorTorque(0.0f);
    rig_.front->SetBrakeTorque(8000.0f);
    rig_.rear->SetBrakeTorque(8000.0f);
    StepFor(world_, 8.0f);
    rig_.front->SetBrakeTorque(0.0f);
    rig_.rear->SetBrakeTorque(0.0f);
  }
}

TEST_F(TwoWheelDriving, BrakingFromSpeedStopsAndStays) {
  rig_.body->SetLinearVelocity({0.0f, 0.0f, 30.0f});
  StepFor(world_, 2.0f);  // the wheels take up the speed
  const float cruising = Speed();
  // A rig that had already slowed to a crawl would make the stop checks below prove nothing, so
  // the test ends here in that case.
  ASSERT_GT(cruising, 4.0f);
  rig_.front->SetBrakeTorque(8000.0f);
  rig_.rear->SetBrakeTorque(8000.0f);
  const float start = rig_.body->Position().z;
  StepFor(world_, 6.0f);
  EXPECT_LT(Speed(), 1e-3f);
  EXPECT_FLOAT_EQ(rig_.rear->Rpm(), 0.0f);
  const float stoppedAt = rig_.body->Position().z;
  EXPECT_GT(stoppedAt - start, 0.5f);
  // The brakes are still on: two more seconds may not creep the body by more than a millimetre.
  StepFor(world_, 2.0f);
  EXPECT_NEAR(rig_.body->Position().z, stoppedAt, 1e-3f);
}

TEST_F(TwoWheelDriving, SteeringTurnsTowardsTheSteeredSide) {
  for (const float steer : {20.0f, -20.0f}) {
    SCOPED_TRACE(testing::Message() << "steer " << steer);
    rig_.body->SetPosition({0.0f, scenes::RestHeight(config_), 0.0f});
    rig_.body->SetRotation(glm::quat(1, 0, 0, 0));
    rig_.body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    rig_.body->SetAngularVelocity({});
    rig_.rear->SetMotorTorque(400.0f);
    StepFor(world_, 2.0f);
    rig_.front->SetSteerAngle(steer);
    // The product folds both sides into one check: above 400 means a heading beyond +20 degrees
    // for steer 20 and beyond -20 for steer -20.
    StepFor(world_, 2.0f);
    // Positive steer turns towards +x (clockwise seen from above).
    EXPECT_GT(Heading() * steer, 20.0f * 20.0f);
    EXPECT_GT(rig_.body->Position().x * steer, 0.0f);
    // Roll is frozen about the body's own forward axis; yawing while slightly pitched
    // still tilts it a little (the vehicle controller straightens it every frame).
    EXPECT_LT(std::fabs(rig_.body->TransformDirection({1, 0, 0}).y), 0.02f);
    rig_.front->SetSteerAngle(0.0f);
  }
}

// Same inputs, same result to the bit: replays and tests can rely on it.
TEST(TwoWheelDeterminism, IdenticalRunsGiveIdenticalStates) {
  auto run = [] {
    PhysicsWorld world;
    auto ground = scenes::BuildGround(world);
    auto boxes = scenes::BuildBoxField(world, 40);
    scenes::TwoWheelRigConfig config;
    auto rig = scenes::BuildTwoWheelRig(world, config, {0.0f, scenes::RestHeight(config) + 1.0f, 0.0f});
    // The rig starts a metre above its rest height, so the landing is part of the comparison. It
    // then drives for 150 steps and brakes for 150, with the steering flipping every 30.
    for (int i = 0; i < 300; ++i) {
      rig.rear->SetMotorTorque(i < 150 ? 900.0f : 0.0f);
      rig.rear->SetBrakeTorque(i < 150 ? 0.0f : 5000.0f);
      rig.front->SetSteerAngle(i % 60 < 30 ? 15.0f : -15.0f);
      world.Step(kDt);
    }
    return std::make_pair(rig.body->Position(), rig.rear->Rpm());
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

}  // namespace
}  // namespace engine
