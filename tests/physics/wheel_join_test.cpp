#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_body.h"
#include "engine/physics/scenes/two_wheel_rig.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using test::kDt;

// A course is many pieces joined end to end. Ridden at 100 km/h across a flush join,
// the body must not feel it: its vertical speed stays within 0.3 m/s of what it was.
// The rig is held at that speed along the road; only its vertical motion is free.
constexpr float kSpeed = 100.0f / 3.6f;
constexpr float kWidth = 8.0f;

struct Pieces {
  std::vector<std::unique_ptr<PhysicsBody>> bodies;  // kinematic carriers of moving pieces
  std::vector<std::unique_ptr<Collider>> colliders;
  void push_back(std::unique_ptr<Collider> c) { colliders.push_back(std::move(c)); }
};

std::unique_ptr<Collider> Box(PhysicsWorld& w, float z0, float z1, float slope = 0.0f) {
  // The top face lies on the road y = z · tan(slope) (rising towards +z).
  ColliderDesc d;
  const float len = z1 - z0;
  d.shape = ColliderBox{{kWidth * 0.5f, 0.5f, len * 0.5f / std::cos(glm::radians(slope))}};
  d.localRotation = glm::angleAxis(glm::radians(-slope), glm::vec3(1, 0, 0));
  d.localPosition = glm::vec3(0, (z0 + len * 0.5f) * std::tan(glm::radians(slope)), z0 + len * 0.5f) +
                    d.localRotation * glm::vec3(0, -0.5f, 0);
  return w.CreateCollider(d);
}

// A wedge (how the course's ramps are made: a convex hull) whose top face is the road.
std::unique_ptr<Collider> Wedge(PhysicsWorld& w, float z0, float z1, float slope = 0.0f) {
  const float y0 = z0 * std::tan(glm::radians(slope)), y1 = z1 * std::tan(glm::radians(slope));
  ColliderDesc d;
  std::vector<glm::vec3> p;
  for (float x : {-kWidth * 0.5f, kWidth * 0.5f}) {
    p.push_back({x, y0, z0});
    p.push_back({x, y1, z1});
    p.push_back({x, y0 - 1.0f, z0});
    p.push_back({x, y1 - 0.3f, z1});
  }
  d.shape = ColliderConvexHull{p};
  return w.CreateCollider(d);
}

// A triangle mesh road (curved sections are made this way), 1 m cells.
std::unique_ptr<Collider> Mesh(PhysicsWorld& w, float z0, float z1) {
  ColliderMesh m;
  const int n = static_cast<int>(z1 - z0);
  for (int i = 0; i <= n; ++i) {
    m.vertices.push_back({-kWidth * 0.5f, 0.0f, z0 + static_cast<float>(i)});
    m.vertices.push_back({kWidth * 0.5f, 0.0f, z0 + static_cast<float>(i)});
  }
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<std::uint32_t>(2 * i);
    m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  ColliderDesc d;
  d.shape = m;
  return w.CreateCollider(d);
}

// A box on a kinematic body, the way a moving track piece is carried.
void MovingBox(PhysicsWorld& w, Pieces& p, float z0, float z1) {
  PhysicsBodyDesc b;
  b.isKinematic = true;
  b.position = {0.0f, -0.5f, 0.5f * (z0 + z1)};
  p.bodies.push_back(w.CreateBody(b));
  ColliderDesc d;
  d.shape = ColliderBox{{kWidth * 0.5f, 0.5f, 0.5f * (z1 - z0)}};
  p.push_back(w.CreateCollider(d, p.bodies.back().get()));
}

struct Join {
  const char* name;
  float slope;  // of the road at the join, degrees
  std::function<void(PhysicsWorld&, Pieces&)> build;  // the road from z = -120 to 120, joined at z = 0
};

class WheelJoin : public testing::TestWithParam<Join> {};

TEST_P(WheelJoin, RidesAcrossAsOneSurface) {
  const Join& join = GetParam();
  PhysicsWorld world;
  Pieces pieces;
  join.build(world, pieces);
  scenes::TwoWheelRigConfig config;
  config.bodyMass = 1000.0f;
  const float slope = glm::radians(join.slope);
  const glm::vec3 along(0.0f, std::sin(slope), std::cos(slope));
  const float startZ = -60.0f;
  const glm::quat pitch = glm::angleAxis(-slope, glm::vec3(1, 0, 0));
  scenes::TwoWheelRig rig = scenes::BuildTwoWheelRig(
      world, config, glm::vec3(0, startZ * std::tan(slope), startZ) + pitch * glm::vec3(0, scenes::RestHeight(config), 0),
      pitch);
  rig.body->SetLinearVelocity(along * kSpeed);
  // Settle on the first piece, then ride over the join.
  while (rig.body->Position().z < -15.0f) {
    world.Step(kDt);
    rig.body->SetLinearVelocity(along * kSpeed + glm::vec3(0, rig.body->LinearVelocity().y - along.y * kSpeed, 0));
  }
  const float baseline = rig.body->LinearVelocity().y;
  float worst = 0.0f;
  int steps = 0;
  while (rig.body->Position().z < 15.0f && steps < 200) {
    world.Step(kDt);
    rig.body->SetLinearVelocity(along * kSpeed + glm::vec3(0, rig.body->LinearVelocity().y - along.y * kSpeed, 0));
    ++steps;
    worst = std::max(worst, std::fabs(rig.body->LinearVelocity().y - baseline));
  }
  EXPECT_GT(steps, 50);
  EXPECT_LT(worst, 0.3f) << join.name << ": vertical speed changed by " << worst << " m/s";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WheelJoin,
    testing::Values(
        Join{"box to box", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, 0));
               p.push_back(Box(w, 0, 120));
             }},
        Join{"box to short boxes", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, 0));
               for (float z = 0; z < 120; z += 1.5f) p.push_back(Box(w, z, z + 1.5f));
             }},
        Join{"box to ramp", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, 0));
               p.push_back(Wedge(w, 0, 120));
             }},
        Join{"ramp to box", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Wedge(w, -120, 0));
               p.push_back(Box(w, 0, 120));
             }},
        Join{"sloped box to ramp", 6.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, -30, 6.0f));
               p.push_back(Box(w, -30, 0, 6.0f));
               p.push_back(Wedge(w, 0, 120, 6.0f));
             }},
        Join{"sloped box to box", 6.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, 0, 6.0f));
               p.push_back(Box(w, 0, 120, 6.0f));
             }},
        Join{"box to moving box", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, 0));
               MovingBox(w, p, 0, 120);
             }},
        Join{"moving box to box", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               MovingBox(w, p, -120, 0);
               p.push_back(Box(w, 0, 120));
             }},
        Join{"ramp to mesh", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Wedge(w, -120, 0));
               p.push_back(Mesh(w, 0, 120));
             }},
        Join{"box to mesh", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Box(w, -120, 0));
               p.push_back(Mesh(w, 0, 120));
             }},
        Join{"mesh to box", 0.0f,
             [](PhysicsWorld& w, Pieces& p) {
               p.push_back(Mesh(w, -120, 0));
               p.push_back(Box(w, 0, 120));
             }}),
    [](const testing::TestParamInfo<Join>& param) {
      std::string n = param.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

}  // namespace
}  // namespace engine
