// Cost of our physics layer against bare Bullet on the same scene, and how many
// simulated seconds of two-wheel driving one wall second buys.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/scenes/two_wheel_rig.h"

namespace {

using namespace engine;

constexpr float kDt = 0.02f;
constexpr int kBoxes = 300;
constexpr int kLap = 250;  // steps (5 s) before the rig is put back at the start

struct LayerScene {
  PhysicsWorld world;
  std::unique_ptr<Collider> ground = scenes::BuildGround(world);
  std::vector<std::unique_ptr<Collider>> boxes;
  scenes::TwoWheelRigConfig config;
  scenes::TwoWheelRig rig;

  explicit LayerScene(int boxCount) {
    boxes = scenes::BuildBoxField(world, boxCount);
    rig = scenes::BuildTwoWheelRig(world, config, Start());
  }
  // Throttle up to 1200 rpm (as the controller cuts torque above the wanted rpm),
  // weaving gently down the lane between the boxes.
  void Step() {
    rig.rear->SetMotorTorque(rig.rear->Rpm() < 1200.0f ? 600.0f : 0.0f);
    rig.front->SetSteerAngle(steps % 100 < 50 ? 3.0f : -3.0f);
    world.Step(kDt);
    if (++steps % kLap == 0) Restart();
  }
  int steps = 0;
  glm::vec3 Start() const { return {0.0f, scenes::RestHeight(config), -20.0f}; }
  void Restart() {
    rig.body->SetPosition(Start());
    rig.body->SetRotation(glm::quat(1, 0, 0, 0));
    rig.body->SetLinearVelocity({});
    rig.body->SetAngularVelocity({});
  }
};

// One Step of ~300 static boxes plus one body on two wheels, through our layer.
void BM_LayerStep(benchmark::State& state) {
  LayerScene scene(kBoxes);
  for (auto _ : state) scene.Step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayerStep);

// Bare Bullet, same bodies: the ground, the boxes and one dynamic box resting on the
// ground; optionally the two wheel sphere sweeps our wheels make.
// range(0) = 1: only active objects' bounds are refreshed, as our layer does.
void BareBulletStep(benchmark::State& state, bool withSweeps) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(state.range(0) == 0);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto add = [&](btCollisionShape* shape, float mass, btVector3 at) {
    shapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  };
  add(new btBoxShape(btVector3(200, 1, 200)), 0.0f, btVector3(0, -1, 0));
  PhysicsWorld layout;  // only to read the same box positions
  for (const auto& box : scenes::BuildBoxField(layout, kBoxes)) {
    const glm::vec3 p = box->WorldPosition();
    add(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 0.0f, btVector3(p.x, p.y, p.z));
  }
  btRigidBody* body = add(new btBoxShape(btVector3(0.25f, 0.2f, 0.8f)), 250.0f, btVector3(0, 0.2f, -20));
  body->setActivationState(DISABLE_DEACTIVATION);
  const btSphereShape wheel(0.3f);
  for (auto _ : state) {
    if (withSweeps) {
      for (const float z : {0.6f, -0.6f}) {
        const btVector3 hard = body->getWorldTransform() * btVector3(0, -0.1f, z);
        btCollisionWorld::ClosestConvexResultCallback cb(hard, hard - btVector3(0, 0.5f, 0));
        world.convexSweepTest(&wheel, btTransform(btQuaternion::getIdentity(), hard + btVector3(0, 0.3f, 0)),
                              btTransform(btQuaternion::getIdentity(), hard - btVector3(0, 0.2f, 0)), cb);
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
      }
    }
    world.stepSimulation(kDt, 0, kDt);
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  state.SetItemsProcessed(state.iterations());
}
void BM_BareBulletStep(benchmark::State& state) { BareBulletStep(state, false); }
void BM_BareBulletStepWithTwoSweeps(benchmark::State& state) { BareBulletStep(state, true); }
BENCHMARK(BM_BareBulletStep)->Arg(0)->Arg(1);
BENCHMARK(BM_BareBulletStepWithTwoSweeps)->Arg(0)->Arg(1);

// One simulated second (50 steps) of driving per iteration; the rate counter is
// simulated seconds per wall second.
void BM_TwoWheelDriving(benchmark::State& state) {
  LayerScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) scene.Step();
  }
  state.counters["sim_seconds"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoWheelDriving)->Arg(0)->Arg(kBoxes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
