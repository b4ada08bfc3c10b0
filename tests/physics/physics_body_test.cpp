/*
 * Compares PhysicsBody with values worked out by hand for drag, force modes, kinematic switching,
 * frozen axes, centre of mass and lifetime. Each test builds its own world, so nothing carries
 * over between cases. The numbers rest on a fixed step of 0.02 s and on what is applied once per
 * step, so a change to either shifts them. Bodies, colliders and wheels are owning handles that
 * are normally destroyed before their world, and one test reverses that order on purpose. The
 * death test is built only when STUNT_CHECKS is on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"
#include "engine/physics/scenes/two_wheel_rig.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using test::kDt;
using test::StepFor;

// Gravity and angular drag are off, so they cannot blur the effect a test applies. The high spin
// limit keeps the clamp out of the way. The body has no shape yet, so callers attach a collider.
std::unique_ptr<PhysicsBody> FreeBody(PhysicsWorld& world, float mass = 2.0f) {
  PhysicsBodyDesc desc;
  desc.mass = mass;
  desc.useGravity = false;
  desc.angularDrag = 0.0f;
  desc.maxAngularVelocity = 100.0f;
  return world.CreateBody(desc);
}

// v ← v·max(0, 1 − drag·dt) once per step, the same for linear and angular drag.
TEST(PhysicsBodyDrag, ScalesVelocityPerStep) {
  struct Case {
    float drag;
    int steps;
    float factor;
  } cases[] = {
      {2.0f, 50, 0.1299f},   // 0.96^50
      {0.15f, 50, 0.8604f},  // 0.997^50
      {5.0f, 10, 0.3487f},   // 0.9^10
      {50.0f, 1, 0.0f},      // drag·dt = 1
      {80.0f, 3, 0.0f},      // drag·dt > 1 clamps at 0, never reverses
      {0.0f, 50, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << c.drag << " steps " << c.steps);
    PhysicsWorld world;
    auto body = FreeBody(world);
    // A sphere has the same inertia about every axis, so its spin can change only through the
    // drag.
    auto sphere = world.CreateCollider({.shape = ColliderSphere{0.5f}}, body.get());
    body->SetDrag(c.drag);
    body->SetAngularDrag(c.drag);
    const glm::vec3 v0(3.0f, 0.0f, 4.0f);
    const glm::vec3 w0(0.0f, 2.0f, 0.0f);
    body->SetLinearVelocity(v0);
    body->SetAngularVelocity(w0);
    for (int i = 0; i < c.steps; ++i) world.Step(kDt);
    // The tolerance scales with the starting speed: 5 m/s allows an error of 0.005.
    EXPECT_NEAR(glm::length(body->LinearVelocity()), c.factor * glm::length(v0), 1e-3f * glm::length(v0));
    EXPECT_NEAR(glm::length(body->AngularVelocity()), c.factor * glm::length(w0), 1e-3f * glm::length(w0));
    // The lengths above cannot show a reversal, but the dot product can. With drag 80 the
    // unclamped factor would be 1 - 1.6 = -0.6, which flips the velocity.
    EXPECT_GE(glm::dot(body->LinearVelocity(), v0), 0.0f);
  }
}

// Gravity is added before the drag: v* = (v* − g·dt)·(1 − drag·dt) → 9·g·dt for drag 5.
TEST(PhysicsBodyDrag, TerminalFallSpeedWithDragFive) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.drag = 5.0f;
  auto body = world.CreateBody(desc);
  auto sphere = world.CreateCollider({.shape = ColliderSphere{0.5f}}, body.get());
  // Each step multiplies by 1 - 5·0.02 = 0.9 after adding 0.1962, which settles at 9·0.1962 =
  // 1.766. Dividing g by the drag would give 1.962 instead, so the result depends on the step and
  // on the order. After 250 steps nothing measurable is left of the approach.
  StepFor(world, 5.0f);
  EXPECT_NEAR(body->LinearVelocity().y, -1.766f, 1e-3f);
}

TEST(PhysicsBody, AngularSpeedIsClampedToTheMaximum) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.useGravity = false;
  desc.angularDrag = 0.0f;
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}}, body.get());
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), kDefaultMaxAngularVelocity);
  // The length of (0, 30, 40) is 50, above the default limit, so the step has to cut it.
  body->SetAngularVelocity({0.0f, 30.0f, 40.0f});
  world.Step(kDt);
  EXPECT_NEAR(glm::length(body->AngularVelocity()), kDefaultMaxAngularVelocity, 1e-3f);
  body->SetMaxAngularVelocity(50.0f);
  // The spin is set again because the earlier step reduced it. At exactly the new limit it must
  // pass unchanged.
  body->SetAngularVelocity({0.0f, 30.0f, 40.0f});
  world.Step(kDt);
  EXPECT_NEAR(glm::length(body->AngularVelocity()), 50.0f, 1e-2f);
}

TEST(PhysicsBody, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float amount;
    float expectedSpeed;  // after one step, 2 kg body
  } cases[] = {
      {ForceMode::Force, 100.0f, 100.0f / 2.0f * kDt},
      {ForceMode::Acceleration, 10.0f, 10.0f * kDt},
      {ForceMode::Impulse, 10.0f, 5.0f},
      {ForceMode::VelocityChange, 3.0f, 3.0f},
  };
  // Force gives 100 / 2·0.02 = 1 m/s and Impulse 10 / 2 = 5 m/s, both divided by the mass.
  // Acceleration gives 10·0.02 = 0.2 m/s and VelocityChange the full 3 m/s, whatever the mass.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsWorld world;
    auto body = FreeBody(world, 2.0f);
    auto box = world.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}}, body.get());
    body->AddForce({c.amount, 0.0f, 0.0f}, c.mode);
    world.Step(kDt);
    EXPECT_NEAR(body->LinearVelocity().x, c.expectedSpeed, 1e-4f);
    // AddForce acts through the centre of mass, so no spin may appear.
    EXPECT_NEAR(glm::length(body->AngularVelocity()), 0.0f, 1e-6f);
    world.Step(kDt);  // a force lasts one step only
    EXPECT_NEAR(body->LinearVelocity().x, c.expectedSpeed, 1e-4f);
  }
}

TEST(PhysicsBody, KinematicSwitchAndBackKeepsMassAndInertia) {
  PhysicsWorld world;
  auto ground = scenes::BuildGround(world);
  PhysicsBodyDesc desc;
  desc.mass = 250.0f;
  desc.position = {0.0f, 3.0f, 0.0f};
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{{0.25f, 0.2f, 0.8f}}}, body.get());
  const glm::vec3 inertia = body->InertiaTensor();
  // A box's inertia about x is m·(h² + d²) / 12 with full sizes, so the half extents 0.2 and 0.8
  // enter as 0.4 and 1.6. That gives 250·2.72 / 12, about 56.67.
  EXPECT_NEAR(inertia.x, 250.0f * (0.4f * 0.4f + 1.6f * 1.6f) / 12.0f, 1e-2f);

  body->SetKinematic(true);
  StepFor(world, 1.0f);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FLOAT_EQ(body->Position().y, 3.0f);  // gravity does not move it

  // A kinematic body is not pushed by a dynamic one landing on it.
  PhysicsBodyDesc dropped;
  dropped.mass = 50.0f;
  dropped.position = {0.0f, 4.0f, 0.0f};
  auto falling = world.CreateBody(dropped);
  auto ball = world.CreateCollider({.shape = ColliderSphere{0.3f}}, falling.get());
  StepFor(world, 1.5f);
  EXPECT_FLOAT_EQ(body->Position().y, 3.0f);
  // The ball rests on the box's top face: centre 3, half height 0.2, ball radius 0.3.
  EXPECT_NEAR(falling->Position().y, 3.0f + 0.2f + 0.3f, 0.05f);

  body->SetKinematic(false);
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_FLOAT_EQ(body->Mass(), 250.0f);
  // Compared exactly, since the switch has to give back the same tensor and not one that is merely
  // close.
  EXPECT_EQ(body->InertiaTensor(), inertia);
  world.Step(kDt);
  // One step of gravity from rest: no velocity may be left over from the kinematic time.
  EXPECT_NEAR(body->LinearVelocity().y, -9.81f * kDt, 1e-4f);
  StepFor(world, 3.0f);
  EXPECT_NEAR(body->Position().y, 0.2f, 0.02f);  // fell and rests on the ground
}

TEST(PhysicsBody, KinematicMoveCarriesVelocityAndTeleportDoesNot) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.isKinematic = true;
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{glm::vec3(1.0f)}}, body.get());
  // The move is carried out by the next step, which gives the body the speed needed to get there:
  // 0.1 m in 0.02 s is 5 m/s.
  body->MovePosition({0.1f, 0.0f, 0.0f});
  world.Step(kDt);
  EXPECT_NEAR(body->LinearVelocity().x, 0.1f / kDt, 1e-3f);
  // Treated as a move, this jump of 4.9 m would show up as 245 m/s.
  body->SetPosition({5.0f, 0.0f, 0.0f});
  world.Step(kDt);
  EXPECT_NEAR(body->LinearVelocity().x, 0.0f, 1e-4f);
}

// Roll is rotation about the body's local forward axis; freezing it must hold even
// when the body is yawed and spun about other axes at the same time.
TEST(PhysicsBody, FrozenForwardAxisHoldsRollUnderRollTorque) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.mass = 250.0f;
  desc.useGravity = false;
  // The starting yaw turns local forward away from world z, so freezing the world axis instead
  // would not pass.
  desc.rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{{0.25f, 0.4f, 0.8f}}}, body.get());
  // The flags stand for the local x, y and z axes, and forward is z.
  body->SetFreezeRotation({false, false, true});
  for (int i = 0; i < 100; ++i) {
    const glm::vec3 forward = body->TransformDirection({0, 0, 1});
    // The roll torque follows the current forward axis as the body turns, while the second part
    // keeps yawing it about world up.
    body->AddTorque(400.0f * forward + glm::vec3(0.0f, 40.0f, 0.0f));
    world.Step(kDt);
    const glm::vec3 right = body->TransformDirection({1, 0, 0});
    // The body's right axis stays level as long as there is no roll, whatever the yaw.
    ASSERT_NEAR(right.y, 0.0f, 1e-4f) << "step " << i;
  }
  const glm::vec3 forward = body->TransformDirection({0, 0, 1});
  // The yaw is the angle of forward in the ground plane, less the 30 degrees it started with.
  // Without this check a body that could not turn at all would pass.
  EXPECT_GT(std::fabs(std::atan2(forward.x, forward.z) - glm::radians(30.0f)), 0.5f);  // it did yaw

  // With the axes released the same roll torque must tilt the body, which shows that the freeze
  // was what held it.
  body->SetFreezeRotation({});
  for (int i = 0; i < 10; ++i) {
    body->AddTorque(400.0f * body->TransformDirection({0, 0, 1}));
    world.Step(kDt);
  }
  EXPECT_GT(std::fabs(body->TransformDirection({1, 0, 0}).y), 0.01f);
}

TEST(PhysicsBody, CentreOfMassChangeLeavesCollidersInPlace) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.mass = 200.0f;
  desc.position = {1.0f, 2.0f, 3.0f};
  desc.rotation = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
  desc.useGravity = false;
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{{0.25f, 0.2f, 0.8f}}, .localPosition = {0.0f, 0.0f, 0.5f}},
                                  body.get());
  // The centre follows the collider, which sits 0.5 forward of the body's origin.
  EXPECT_NEAR(glm::length(body->CenterOfMass() - glm::vec3(0.0f, 0.0f, 0.5f)), 0.0f, 1e-5f);
  const auto topBefore = world.Raycast(box->WorldPosition() + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
  ASSERT_TRUE(topBefore.has_value());
  const glm::vec3 colliderBefore = box->WorldPosition();
  body->SetAngularVelocity({0.0f, 1.0f, 0.0f});
  // Taken before the centre moves, as the reference for the check that the body's motion does not
  // change.
  const glm::vec3 tipPoint = body->TransformPoint({0.0f, 0.0f, 1.3f});
  const glm::vec3 tipVelocity = body->PointVelocity(tipPoint);

  // The new centre lies 0.5 m behind the old one, so at 1 rad/s it moves at 0.5 m/s. The stored
  // linear velocity has to be adjusted by that much, or every point of the body would change
  // speed.
  body->SetCenterOfMass({0.0f, -0.6f, 0.0f});
  EXPECT_NEAR(glm::length(body->Position() - desc.position), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(box->WorldPosition() - colliderBefore), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(body->WorldCenterOfMass() - body->TransformPoint({0.0f, -0.6f, 0.0f})), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(body->PointVelocity(tipPoint) - tipVelocity), 0.0f, 1e-4f);
  // What Bullet collides with did not move either.
  const auto topAfter = world.Raycast(colliderBefore + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
  ASSERT_TRUE(topAfter.has_value());
  EXPECT_NEAR(topAfter->point.y, topBefore->point.y, 1e-4f);

  // The body now turns about the new centre: that point stays where it is.
  body->SetLinearVelocity({});
  body->SetAngularVelocity({0.0f, 1.0f, 0.0f});
  const glm::vec3 com = body->WorldCenterOfMass();
  // If the body still turned about the old centre, this point would travel along an arc of about
  // 0.25 m.
  StepFor(world, 0.5f);
  EXPECT_NEAR(glm::length(body->WorldCenterOfMass() - com), 0.0f, 1e-4f);

  // Goes back to the centre derived from the collider, not to the body's origin.
  body->ResetCenterOfMass();
  EXPECT_NEAR(glm::length(body->CenterOfMass() - glm::vec3(0.0f, 0.0f, 0.5f)), 0.0f, 1e-5f);
}

TEST(PhysicsBody, DestroyedBodyLeavesItsCollidersStatic) {
  PhysicsWorld world;
  PhysicsBodyDesc desc;
  desc.position = {0.0f, 1.0f, 0.0f};
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}}, body.get());
  // The body goes before its collider, which must drop its pointer to the body and stay where it
  // was.
  body.reset();
  EXPECT_EQ(box->Body(), nullptr);
  // A box that was still falling would drop more than a metre in this time. The top face is
  // expected to stay at 1 + 0.5.
  StepFor(world, 0.5f);
  const auto hit = world.Raycast({0.0f, 5.0f, 0.0f}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, box.get());
  EXPECT_NEAR(hit->point.y, 1.5f, 1e-4f);
}

TEST(PhysicsBody, HandlesOutlivingTheWorldAreInert) {
  auto world = std::make_unique<PhysicsWorld>();
  auto body = world->CreateBody({});
  auto box = world->CreateCollider({.shape = ColliderBox{}}, body.get());
  auto wheel = world->CreateWheel(*body, {0, 0, 0});
  // The world goes first here, so the handles must already be detached when their own destructors
  // run below.
  world.reset();
  EXPECT_EQ(wheel->Body(), nullptr);
  box.reset();
  wheel.reset();
  body.reset();
}

}  // namespace
}  // namespace engine

#if STUNT_CHECKS
namespace engine {
namespace {

// A value that is not finite would poison the whole simulation: a programming error.
TEST(PhysicsBodyDeathTest, NonFiniteValuesPushedIntoABodyStopTheGame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    // Also the end of the expected death message, so it has to match the method name that
    // PhysicsBody reports.
    const char* name;
    std::function<void(PhysicsBody&)> push;
  };
  const Case cases[] = {
      {"AddForce", [&](PhysicsBody& b) { b.AddForce({0, nan, 0}); }},
      {"SetLinearVelocity", [&](PhysicsBody& b) { b.SetLinearVelocity({inf, 0, 0}); }},
      {"AddTorque", [&](PhysicsBody& b) { b.AddTorque({0, 0, nan}); }},
      {"SetPosition", [&](PhysicsBody& b) { b.SetPosition({nan, 0, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The statement runs in a child process, so the world and body are created inside it and the
    // test process carries on with the next case.
    EXPECT_DEATH(
        {
          PhysicsWorld world;
          auto body = world.CreateBody({});
          c.push(*body);
        },
        std::string("not finite was pushed into PhysicsBody::") + c.name);
  }
}

}  // namespace
}  // namespace engine
#endif
