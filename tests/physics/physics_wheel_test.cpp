#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_wheel.h"
#include "engine/physics/scenes/two_wheel_rig.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using test::kDt;
using test::StepFor;

TEST(WheelFrictionCurve, PassesThroughItsKnotsAndIsOdd) {
  const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  struct Case {
    float slip;
    float value;
  } cases[] = {
      {0.0f, 0.0f},   {0.2f, 0.625f},  // a = 0.5: −a³ + a² + a
      {0.4f, 1.0f},   {0.6f, 0.75f},   // halfway down the second piece
      {0.8f, 0.5f},   {3.0f, 0.5f},  {-0.4f, -1.0f}, {-0.6f, -0.75f},
  };
  for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.slip), k.value, 1e-5f) << "slip " << k.slip;
  EXPECT_FLOAT_EQ(c.Peak(), 1.0f);
}

class WheelRig : public testing::Test {
 protected:
  void Build(const scenes::TwoWheelRigConfig& config, float slopeDegrees = 0.0f, float heading = 0.0f) {
    config_ = config;
    ground_ = scenes::BuildGround(world_, slopeDegrees);
    const glm::quat slope = glm::angleAxis(glm::radians(-slopeDegrees), glm::vec3(1, 0, 0));
    const glm::quat rotation = slope * glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0));
    rig_ = scenes::BuildTwoWheelRig(world_, config, rotation * glm::vec3(0.0f, scenes::RestHeight(config), 0.0f),
                                    rotation);
  }
  void Brake(float torque) {
    rig_.front->SetBrakeTorque(torque);
    rig_.rear->SetBrakeTorque(torque);
  }

  PhysicsWorld world_;
  scenes::TwoWheelRigConfig config_;
  std::unique_ptr<Collider> ground_;
  scenes::TwoWheelRig rig_;
};

// The m_s·g preload makes each wheel rest at targetPosition, whatever the mass.
TEST_F(WheelRig, StaticSagRestsAtTargetPosition) {
  struct Case {
    float target;
    float mass;
  } cases[] = {{0.5f, 250.0f}, {0.3f, 200.0f}, {0.8f, 300.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << " mass " << c.mass);
    PhysicsWorld world;
    scenes::TwoWheelRigConfig config;
    config.spring.targetPosition = c.target;
    config.bodyMass = c.mass;
    auto ground = scenes::BuildGround(world);
    auto rig = scenes::BuildTwoWheelRig(world, config, {0.0f, scenes::RestHeight(config) + 0.05f, 0.0f});
    StepFor(world, 2.0f);
    for (int i = 0; i < test::Steps(1.0f); ++i) {
      world.Step(kDt);
      ASSERT_LT(glm::length(rig.body->LinearVelocity()), 1e-4f) << "jitter at step " << i;
    }
    EXPECT_NEAR(rig.front->Compression(), c.target * config.suspensionDistance, 1e-3f);
    EXPECT_NEAR(rig.rear->Compression(), c.target * config.suspensionDistance, 1e-3f);
    EXPECT_NEAR(rig.front->SprungMass() + rig.rear->SprungMass(), c.mass, 1e-3f);
    WheelHit hit;
    ASSERT_TRUE(rig.rear->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, ground.get());
    EXPECT_NEAR(hit.force, 0.5f * c.mass * 9.81f, 1.0f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  }
}

// Rolling without torque: rpm = v/(2πr)·60 within 1 %. The heavy wheels take their
// spin from the body, so the speed is read after they have caught up.
TEST_F(WheelRig, FreeRollingRpmMatchesGroundSpeed) {
  for (const float v0 : {3.0f, 10.0f, 20.0f}) {
    SCOPED_TRACE(testing::Message() << "v0 " << v0);
    PhysicsWorld world;
    scenes::TwoWheelRigConfig config;
    auto ground = scenes::BuildGround(world);
    auto rig = scenes::BuildTwoWheelRig(world, config, {0.0f, scenes::RestHeight(config), 0.0f});
    StepFor(world, 0.5f);
    rig.body->SetLinearVelocity({0.0f, 0.0f, v0});
    StepFor(world, 8.0f);
    const float v = rig.body->LinearVelocity().z;
    const float expected = v / (2.0f * glm::pi<float>() * config.radius) * 60.0f;
    EXPECT_GT(v, 0.1f * v0);
    EXPECT_NEAR(rig.front->Rpm(), expected, 0.01f * expected);
    EXPECT_NEAR(rig.rear->Rpm(), expected, 0.01f * expected);
    WheelHit hit;
    ASSERT_TRUE(rig.front->GetGroundHit(hit));
    EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.01f);
  }
}

// Held brake at rest on a 10° slope: no creep, no jitter (|v| < 1 mm/s for 5 s),
// facing uphill, downhill and across.
TEST_F(WheelRig, BrakeHoldsAtRestOnTenDegreeSlope) {
  struct Case {
    float heading;
    float brake;
  } cases[] = {{0.0f, 8000.0f}, {180.0f, 2000.0f}, {90.0f, 3000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.heading << " brake " << c.brake);
    PhysicsWorld world;
    scenes::TwoWheelRigConfig config;
    auto ground = scenes::BuildGround(world, 10.0f);
    const glm::quat rotation = glm::angleAxis(glm::radians(-10.0f), glm::vec3(1, 0, 0)) *
                               glm::angleAxis(glm::radians(c.heading), glm::vec3(0, 1, 0));
    auto rig = scenes::BuildTwoWheelRig(world, config, rotation * glm::vec3(0, scenes::RestHeight(config), 0),
                                        rotation);
    rig.front->SetBrakeTorque(c.brake);
    rig.rear->SetBrakeTorque(c.brake);
    StepFor(world, 2.0f);
    const glm::vec3 start = rig.body->Position();
    for (int i = 0; i < test::Steps(5.0f); ++i) {
      world.Step(kDt);
      ASSERT_LT(glm::length(rig.body->LinearVelocity()), 1e-3f) << "step " << i;
    }
    EXPECT_LT(glm::length(rig.body->Position() - start), 1e-3f);
  }
}

TEST_F(WheelRig, WheelInTheAirCarriesNoForceAndSpinsUpFromTheMotor) {
  Build({});
  rig_.body->SetPosition({0.0f, 30.0f, 0.0f});
  rig_.rear->SetMotorTorque(1350.0f);
  for (int i = 0; i < test::Steps(1.0f); ++i) {
    world_.Step(kDt);
    WheelHit hit;
    hit.force = -1.0f;
    ASSERT_FALSE(rig_.rear->IsGrounded());
    ASSERT_FALSE(rig_.rear->GetGroundHit(hit));
    ASSERT_EQ(hit.force, -1.0f);  // untouched
    ASSERT_FLOAT_EQ(rig_.rear->Compression(), 0.0f);
  }
  EXPECT_NEAR(rig_.body->LinearVelocity().y, -9.81f, 1e-3f);  // pure free fall
  // Inertia ½·m·r² = 45 kg·m²: 1350 N·m gives 30 rad/s² (damping takes a little).
  EXPECT_NEAR(rig_.rear->AngularVelocity(), 30.0f, 0.3f);
  EXPECT_FLOAT_EQ(rig_.front->AngularVelocity(), 0.0f);
}

TEST_F(WheelRig, HardLandingFromFiveMetresStaysFiniteAndSettles) {
  Build({});
  rig_.body->SetPosition({0.0f, 5.0f + scenes::RestHeight(config_), 0.0f});
  for (int i = 0; i < test::Steps(4.0f); ++i) {
    world_.Step(kDt);
    ASSERT_TRUE(test::Finite(rig_.body->Position())) << "step " << i;
    ASSERT_TRUE(test::Finite(rig_.body->LinearVelocity())) << "step " << i;
    ASSERT_TRUE(std::isfinite(rig_.rear->Rpm()));
    ASSERT_GT(rig_.body->Position().y, config_.halfExtents.y - 0.05f);  // never through the ground
    ASSERT_LE(rig_.front->Compression(), config_.suspensionDistance);
    WheelHit hit;
    if (rig_.front->GetGroundHit(hit)) {
      ASSERT_GE(hit.force, 0.0f);
    }
  }
  EXPECT_NEAR(rig_.body->Position().y, scenes::RestHeight(config_), 2e-3f);
  EXPECT_LT(glm::length(rig_.body->LinearVelocity()), 1e-3f);
  EXPECT_LT(glm::length(rig_.body->AngularVelocity()), 1e-3f);
}

TEST_F(WheelRig, DisabledWheelAppliesNothing) {
  Build({});
  rig_.front->SetEnabled(false);
  rig_.rear->SetEnabled(false);
  rig_.rear->SetMotorTorque(1000.0f);
  StepFor(world_, 2.0f);
  EXPECT_FALSE(rig_.front->IsGrounded());
  WheelHit hit;
  EXPECT_FALSE(rig_.rear->GetGroundHit(hit));
  EXPECT_NEAR(rig_.body->Position().y, config_.halfExtents.y, 0.02f);  // lies on its box
  EXPECT_NEAR(rig_.body->Position().z, 0.0f, 1e-3f);

  rig_.front->SetEnabled(true);
  rig_.rear->SetEnabled(true);
  rig_.rear->SetMotorTorque(0.0f);
  StepFor(world_, 3.0f);
  EXPECT_NEAR(rig_.body->Position().y, scenes::RestHeight(config_), 2e-3f);
}

TEST_F(WheelRig, DestroyedGroundLeavesNoDanglingContact) {
  Build({});
  StepFor(world_, 0.5f);
  ASSERT_TRUE(rig_.rear->IsGrounded());
  ground_.reset();
  WheelHit hit;
  EXPECT_FALSE(rig_.rear->GetGroundHit(hit));
  StepFor(world_, 0.5f);
  EXPECT_FALSE(rig_.front->IsGrounded());
  EXPECT_LT(rig_.body->LinearVelocity().y, -4.0f);  // falling
}

// The tyre's reaction goes to a dynamic ground body: driving on a floating plank
// (no gravity of its own, nothing else holding it) conserves horizontal momentum.
TEST_F(WheelRig, DrivingOnADynamicBodyPushesItBack) {
  scenes::TwoWheelRigConfig config;
  PhysicsBodyDesc plank;
  plank.mass = 1000.0f;
  plank.useGravity = false;
  plank.angularDrag = 0.0f;
  auto board = world_.CreateBody(plank);
  board->SetFreezeRotation({true, true, true});
  auto boardBox = world_.CreateCollider({.shape = ColliderBox{{1.0f, 0.05f, 3.0f}}, .localPosition = {0, -0.05f, 0}},
                                        board.get());
  rig_ = scenes::BuildTwoWheelRig(world_, config, {0.0f, scenes::RestHeight(config), 0.0f});
  rig_.rear->SetMotorTorque(600.0f);
  StepFor(world_, 0.5f);
  WheelHit hit;
  ASSERT_TRUE(rig_.rear->GetGroundHit(hit));
  EXPECT_EQ(hit.collider, boardBox.get());
  const float rigMomentum = rig_.body->Mass() * rig_.body->LinearVelocity().z;
  const float boardMomentum = board->Mass() * board->LinearVelocity().z;
  EXPECT_GT(rigMomentum, 50.0f);
  EXPECT_NEAR(rigMomentum + boardMomentum, 0.0f, 1e-3f * rigMomentum);
}

// At full compression the suspension is solid: a rig meeting a 12° ramp at 24 m/s
// (5 m/s into the slope at once) rides up on its wheels instead of sinking them into
// the slope until the body's own box catches it (the box sits high above the hard
// points here, as a bike's frame does).
TEST_F(WheelRig, BumpStopKeepsTheWheelsOutOfARampMetAtSpeed) {
  scenes::TwoWheelRigConfig config;
  config.hardPointY = -0.45f;
  Build(config);
  const float slope = glm::radians(12.0f);
  const float length = 14.0f, start = 5.0f;
  const float rise = length * std::tan(slope);
  std::vector<glm::vec3> wedge;
  for (float x : {-3.0f, 3.0f}) {
    wedge.insert(wedge.end(), {{x, 0.0f, start}, {x, 0.0f, start + length}, {x, rise, start + length}});
  }
  auto ramp = world_.CreateCollider({.shape = ColliderConvexHull{wedge}, .tag = "Ramp"});
  StepFor(world_, 0.5f);
  rig_.body->SetLinearVelocity({0.0f, 0.0f, 24.0f});
  // Depth of a wheel's lowest point at full compression below the slope.
  auto depth = [&](const PhysicsWheel& w) {
    const glm::vec3 p = rig_.body->TransformPoint(w.LocalPosition());
    if (p.z < start + 0.5f || p.z > start + length - 0.5f) return 0.0f;
    const float above = (p.y - (p.z - start) * std::tan(slope)) * std::cos(slope);
    return config_.radius - above;
  };
  float deepest = 0.0f;
  bool climbed = false;
  for (int i = 0; i < test::Steps(0.6f); ++i) {
    world_.Step(kDt);
    deepest = std::max({deepest, depth(*rig_.front), depth(*rig_.rear)});
    climbed = climbed || rig_.body->Position().y > 1.5f;
  }
  EXPECT_TRUE(climbed);
  // The first step on the slope already overlaps by about v·dt·sin 12° = 0.1 m; the
  // stop takes no more and pushes it out.
  EXPECT_LT(deepest, 0.11f);
}

}  // namespace
}  // namespace engine
