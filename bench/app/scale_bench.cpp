// How the engine's cost grows with the number of objects: the test track plus N track
// pieces (a box mesh and a static box collider each, in rows beside the track).
// Reported for N = 300, 3 000 and 30 000: a headless frame, the render walk alone
// (the render list built from the scene) and building the N pieces.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_list.h"
#include "engine/render/render_scene.h"

namespace {

app::RuntimeOptions Headless() {
  app::RuntimeOptions o;
  o.inMemoryStore = true;
  o.audio = app::AudioOutput::None;
  o.writeLogFile = false;
  o.seed = 1;
  return o;
}

std::unique_ptr<app::Runtime> TrackRuntime() {
  engine::log::SetQuiet(true);
  auto rt = std::make_unique<app::Runtime>(Headless());
  rt->world.LoadScene(10);
  rt->world.Frame(1.0 / 60.0);
  return rt;
}

void BuildPieces(app::Runtime& rt, int n) {
  engine::MeshHandle box = rt.render->Mesh("scale-bench-box", [] { return engine::MakeBox({2, 0.5f, 2}); });
  rt.world.Build("Pieces", [&](engine::Object& root) {
    for (int i = 0; i < n; ++i) {
      engine::Object& o = rt.world.CreateObject("Piece", &root);
      o.node().SetLocalPosition({60.0f + static_cast<float>(i % 100) * 3.0f, -5.0f, static_cast<float>(i / 100) * 3.0f});
      o.AddComponent<engine::MeshRenderer>().mesh = box;
      o.AddComponent<engine::BoxCollider>().size = {2, 0.5f, 2};
    }
  });
}

void BM_TrackPlusPiecesFrame(benchmark::State& state) {
  auto rt = TrackRuntime();
  BuildPieces(*rt, static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) rt->world.Frame(1.0 / 60.0);
  for (auto _ : state) rt->world.Frame(1.0 / 60.0);
  state.counters["objects"] = static_cast<double>(rt->world.objectCount());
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

void BM_BuildPieces(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = TrackRuntime();
    state.ResumeTiming();
    BuildPieces(*rt, static_cast<int>(state.range(0)));
    rt->world.Frame(1.0 / 60.0);  // the first frame starts them and makes their colliders
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildPieces)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
