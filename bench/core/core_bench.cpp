// Frame cost of the world: an empty scene, and a scene of many idle components.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

// Counting the calls gives both overrides a tiny body, so the frame times below mostly show what
// the world spends on reaching the components.
struct Idle : engine::Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++frames; }
};

void BM_EmptySceneFrame(benchmark::State& state) {
  engine::World world;
  world.RegisterScene(0, "empty", [](engine::World&) {});
  world.LoadScene(0);
  for (auto _ : state) world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptySceneFrame);

void BM_FrameWithIdleComponents(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < state.range(0); ++i)
    world.Build("Obj" + std::to_string(i), [](engine::Object& o) { o.AddComponent<Idle>(); });
  // Both callbacks run in such a frame, so frames rises by two per component in each iteration.
  for (auto _ : state) world.Frame(0.02);  // one physics step per frame
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(100)->Arg(1000);

// Never returns: a routine waits again as soon as it wakes. With frames of 1/60 s a wait spans
// about 30 of them, so in most frames none resumes.
engine::Routine Waiter() {
  for (;;) co_await engine::WaitSeconds(0.5);
}

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  engine::World world;
  auto& owner = world.CreateObject("Owner").AddComponent<Idle>();
  for (int i = 0; i < state.range(0); ++i) owner.StartRoutine(Waiter());
  for (auto _ : state) world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(100)->Arg(1000);

}  // namespace
