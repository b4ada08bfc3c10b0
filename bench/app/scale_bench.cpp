// How the engine's cost grows with the number of objects: the test track plus N track
// pieces (a box mesh and a static box collider each, in rows beside the track).
// Reported for N = 300, 3 000 and 30 000: a headless frame, split by who does the work
// (FrameSplit below: Bullet, the wheel model, the components' own code, the engine
// systems' hooks and the engine's bookkeeping), the render walk alone (the render list
// built from the scene) and building the N pieces. Beside them, bare Bullet on the same
// boxes, added the way Bullet's own examples add them: its step and its build.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/runtime.h"
#include "bench/support/allocation_count.h"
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

// Splits the time of a run of frames by who does the work (exclusive time: Bullet's
// casts inside a component's call are Bullet's):
//   bullet       inside Bullet: its steps, the batches of static colliders handed to it,
//                the casts (the wheels' and the components'), moved objects' bounds
//   wheels       the physics world's wheel model (suspension, drive, grip), casts apart
//   components   the components' own code: OnStart, OnPhysicsStep, OnFrame,
//                OnLateFrame, routines, contact handlers (the rider's animator and IK,
//                the vehicle controller, the camera), with the node math they ask for
//   systems      the engine systems' hooks (input, interface, audio, null drawing)
//   bookkeeping  the rest: the frame loop, the pass lists, syncing nodes and bodies
//                around the physics step, sorting contacts into events, routines'
//                scheduling, destruction
// Reading the clock costs time too: each switch is charged half a read to each side.
struct FrameSplit : engine::WorkObserver {
  enum Bucket { kBookkeeping, kComponents, kSystems, kWheels, kBullet, kBuckets };
  static Bucket Of(engine::Work w) {
    switch (w) {
      case engine::Work::Component: return kComponents;
      case engine::Work::Hook: return kSystems;
      case engine::Work::PhysicsStepHook: return kBookkeeping;
      case engine::Work::Wheels: return kWheels;
      case engine::Work::BulletStep:
      case engine::Work::BulletStatics:
      case engine::Work::BulletCast:
      case engine::Work::BulletPose: return kBullet;
    }
    return kBookkeeping;
  }
  Bucket current = kBookkeeping;
  std::vector<Bucket> stack;
  Clock::time_point since;
  Clock::duration time[kBuckets]{};
  Clock::duration stepTime{};  // Bullet's steps alone
  Clock::time_point stepStarted;
  long long switches[kBuckets]{};

  void Switch(Bucket to) {
    const Clock::time_point now = Clock::now();
    time[current] += now - since;
    ++switches[current];
    ++switches[to];
    current = to;
    since = now;
  }
  void WorkBegin(engine::Work w) override {
    stack.push_back(current);
    Switch(Of(w));
    if (w == engine::Work::BulletStep) stepStarted = since;
  }
  void WorkEnd(engine::Work w) override {
    if (w == engine::Work::BulletStep) stepTime += Clock::now() - stepStarted;
    const Bucket back = stack.back();
    stack.pop_back();
    Switch(back);
  }
  void Start() { since = Clock::now(); }
  void Stop() { Switch(kBookkeeping); }
  // One clock read, measured.
  static double ReadMicros() {
    constexpr int kReads = 200000;
    const Clock::time_point a = Clock::now();
    Clock::time_point last{};
    for (int i = 0; i < kReads; ++i) last = Clock::now();
    benchmark::DoNotOptimize(last);
    return std::chrono::duration<double, std::micro>(Clock::now() - a).count() / kReads;
  }
  double Micros(Bucket b, double perRead) const {
    return std::chrono::duration<double, std::micro>(time[b]).count() - 0.5 * perRead * static_cast<double>(switches[b]);
  }
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_TrackPlusPiecesFrame(benchmark::State& state) {
  auto rt = TrackRuntime();
  BuildPieces(*rt, static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) rt->world.Frame(1.0 / 60.0);
  const long long allocated = bench::CountAllocations(true);
  for (auto _ : state) rt->world.Frame(1.0 / 60.0);
  state.counters["allocations"] =
      static_cast<double>(bench::CountAllocations(false) - allocated) / static_cast<double>(state.iterations());
  // The split, from as many frames again with the observer on (the frame time above is
  // without it).
  FrameSplit split;
  engine::PhysicsWorld& physics = engine::PhysicsOf(rt->world)->physics();
  rt->world.SetWorkObserver(&split);
  physics.SetWorkObserver(&split);
  const long long frames = std::min<long long>(static_cast<long long>(state.iterations()), 20000);
  split.Start();
  for (long long i = 0; i < frames; ++i) rt->world.Frame(1.0 / 60.0);
  split.Stop();
  rt->world.SetWorkObserver(nullptr);
  physics.SetWorkObserver(nullptr);
  const double perRead = FrameSplit::ReadMicros();
  const double n = static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(rt->world.objectCount());
  state.counters["bullet_us"] = split.Micros(FrameSplit::kBullet, perRead) / n;
  state.counters["bullet_step_us"] = Micros(split.stepTime) / n;
  state.counters["wheels_us"] = split.Micros(FrameSplit::kWheels, perRead) / n;
  state.counters["components_us"] = split.Micros(FrameSplit::kComponents, perRead) / n;
  state.counters["systems_us"] = split.Micros(FrameSplit::kSystems, perRead) / n;
  state.counters["bookkeeping_us"] = split.Micros(FrameSplit::kBookkeeping, perRead) / n;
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
    FrameSplit bullet;
    engine::PhysicsOf(rt->world)->physics().SetWorkObserver(&bullet);
    state.ResumeTiming();
    bullet.Start();
    const Clock::time_point start = Clock::now();
    BuildPieces(*rt, static_cast<int>(state.range(0)));
    rt->world.Frame(1.0 / 60.0);
    all += Clock::now() - start;
    state.PauseTiming();
    inBullet += bullet.time[FrameSplit::kBullet];
    engine::PhysicsOf(rt->world)->physics().SetWorkObserver(nullptr);
    rt.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  const double pieces = static_cast<double>(state.range(0));
  state.counters["bullet_ms"] = Micros(inBullet) / 1000.0 / runs;
  state.counters["engine_ms"] = Micros(all - inBullet) / 1000.0 / runs;
  // Per piece: level with N when building is linear (cache misses aside).
  state.counters["bullet_us_per_piece"] = Micros(inBullet) / runs / pieces;
  state.counters["engine_us_per_piece"] = Micros(all - inBullet) / runs / pieces;
}
BENCHMARK(BM_BuildPieces)->Arg(300)->Arg(3000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every piece destroyed in one frame, their parent staying (a course section cleared).
void BM_DestroyPieces(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = TrackRuntime();
    BuildPieces(*rt, static_cast<int>(state.range(0)));
    rt->world.Frame(1.0 / 60.0);
    engine::Object* root = rt->world.Find("Pieces");
    // As game code does it: inside a frame, so the world frees them at its end.
    engine::HookHandle hook = rt->world.AddHook(engine::Phase::Input, engine::HookOrder::Test, [root](double) {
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
