// How the engine's cost grows with the number of objects: the test track plus N track
// pieces (a box mesh and a static box collider each, in rows beside the track).
// Reported for N = 300, 3 000 and 30 000: a headless frame with Bullet's share (the time
// inside its step and the casts it answers, the wheels' included) and the engine's (the
// rest), the render walk alone (the render list
// built from the scene) and building the N pieces. Beside them, bare Bullet on the same
// boxes, added the way Bullet's own examples add them: its step and its build.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_list.h"
#include "engine/render/render_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<app::Runtime> TrackRuntime() {
  engine::log::SetQuiet(true);
  auto rt = std::make_unique<app::Runtime>(bench::HeadlessOptions());
  rt->world.LoadScene(10);
  rt->world.Frame(1.0 / 60.0);
  return rt;
}

glm::vec3 PiecePlace(int i) {
  return {60.0f + static_cast<float>(i % 100) * 3.0f, -5.0f, static_cast<float>(i / 100) * 3.0f};
}

void BuildPieces(app::Runtime& rt, int n) {
  engine::MeshHandle box = rt.render->Mesh("scale-bench-box", [] { return engine::MakeBox({2, 0.5f, 2}); });
  rt.world.Build("Pieces", [&](engine::Object& root) {
    for (int i = 0; i < n; ++i) {
      engine::Object& o = rt.world.CreateObject("Piece", &root);
      o.node().SetLocalPosition(PiecePlace(i));
      o.AddComponent<engine::MeshRenderer>().mesh = box;
      o.AddComponent<engine::BoxCollider>().size = {2, 0.5f, 2};
    }
  });
}

// Sums the time spent inside Bullet (its steps, the batches of static colliders handed
// to it, the casts); `step` is the steps alone.
struct BulletTimer : engine::PhysicsWorld::BulletObserver {
  Clock::time_point started;
  Clock::duration total{};
  Clock::duration step{};
  void BulletBegin(engine::PhysicsWorld::BulletWork) override { started = Clock::now(); }
  void BulletEnd(engine::PhysicsWorld::BulletWork work) override {
    const Clock::duration d = Clock::now() - started;
    total += d;
    if (work == engine::PhysicsWorld::BulletWork::Step) step += d;
  }
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_TrackPlusPiecesFrame(benchmark::State& state) {
  auto rt = TrackRuntime();
  BuildPieces(*rt, static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) rt->world.Frame(1.0 / 60.0);
  BulletTimer bullet;
  engine::PhysicsOf(rt->world)->physics().SetBulletObserver(&bullet);
  const Clock::time_point start = Clock::now();
  for (auto _ : state) rt->world.Frame(1.0 / 60.0);
  const Clock::duration all = Clock::now() - start;
  engine::PhysicsOf(rt->world)->physics().SetBulletObserver(nullptr);
  const double frames = static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(rt->world.objectCount());
  state.counters["bullet_us"] = Micros(bullet.total) / frames;
  state.counters["bullet_step_us"] = Micros(bullet.step) / frames;
  state.counters["engine_us"] = Micros(all - bullet.total) / frames;
}
BENCHMARK(BM_TrackPlusPiecesFrame)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_TrackPlusPiecesRenderWalk(benchmark::State& state) {
  auto rt = TrackRuntime();
  BuildPieces(*rt, static_cast<int>(state.range(0)));
  rt->world.Frame(1.0 / 60.0);
  engine::RenderList list;
  for (auto _ : state) {
    rt->render->Build(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_TrackPlusPiecesRenderWalk)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// Building the pieces and the first frame (which starts them and puts their colliders
// in Bullet's world); bullet_ms is the part inside Bullet, engine_ms the rest.
void BM_BuildPieces(benchmark::State& state) {
  Clock::duration all{}, inBullet{};
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = TrackRuntime();
    BulletTimer bullet;
    engine::PhysicsOf(rt->world)->physics().SetBulletObserver(&bullet);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    BuildPieces(*rt, static_cast<int>(state.range(0)));
    rt->world.Frame(1.0 / 60.0);
    all += Clock::now() - start;
    state.PauseTiming();
    inBullet += bullet.total;
    engine::PhysicsOf(rt->world)->physics().SetBulletObserver(nullptr);
    rt.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["bullet_ms"] = Micros(inBullet) / 1000.0 / runs;
  state.counters["engine_ms"] = Micros(all - inBullet) / 1000.0 / runs;
}
BENCHMARK(BM_BuildPieces)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every piece destroyed in one frame, their parent staying (a course section cleared).
void BM_DestroyPieces(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = TrackRuntime();
    BuildPieces(*rt, static_cast<int>(state.range(0)));
    rt->world.Frame(1.0 / 60.0);
    engine::Object* root = rt->world.Find("Pieces");
    // As game code does it: inside a frame, so the world frees them at its end.
    engine::HookHandle hook = rt->world.AddHook(engine::Phase::Input, [root](double) {
      for (std::size_t i = 0; i < root->childCount(); ++i) root->child(i)->Destroy();
    });
    state.ResumeTiming();
    rt->world.Frame(1.0 / 60.0);
    state.PauseTiming();
    hook.reset();
    rt.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DestroyPieces)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bare Bullet: the same N boxes added in creation order as static objects that sleep,
// a ground and one box resting on it, stepped 0.02 s at a time. Time is the step;
// build_ms is adding the N boxes and the first step.
void BM_BareBulletPieces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setForceUpdateAllAabbs(false);
  btBoxShape pieceShape(btVector3(1.0f, 0.25f, 1.0f));
  btBoxShape groundShape(btVector3(50.0f, 0.5f, 50.0f));
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  auto addStatic = [&](btCollisionShape& shape, const btVector3& at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    o->forceActivationState(ISLAND_SLEEPING);
    objects.push_back(std::move(o));
  };
  addStatic(groundShape, btVector3(0, -0.5f, 0));
  btVector3 inertia;
  boxShape.calculateLocalInertia(1.0f, inertia);
  btRigidBody box(1.0f, nullptr, &boxShape, inertia);
  box.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)));
  box.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&box);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < n; ++i) {
    const glm::vec3 p = PiecePlace(i);
    addStatic(pieceShape, btVector3(p.x, p.y, p.z));
  }
  world.stepSimulation(0.02f, 0, 0.02f);
  const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (int i = 0; i < 3; ++i) world.stepSimulation(0.02f, 0, 0.02f);
  for (auto _ : state) world.stepSimulation(0.02f, 0, 0.02f);
  state.counters["build_ms"] = buildMs;
  world.removeRigidBody(&box);
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletPieces)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
