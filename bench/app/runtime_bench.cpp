// A frame of the headless game: the whole runtime (input, physics, null drawing,
// audio update) on a scene with only the objects that live for the whole run.
#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"

namespace {

void BM_HeadlessEmptySceneFrame(benchmark::State& state) {
  engine::log::SetQuiet(true);
  app::Runtime rt(bench::HeadlessOptions());
  rt.world.LoadScene(1);
  for (auto _ : state) rt.world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessEmptySceneFrame);

void BM_HeadlessTestTrackFrame(benchmark::State& state) {
  engine::log::SetQuiet(true);
  app::Runtime rt(bench::HeadlessOptions());
  rt.world.LoadScene(10);
  for (auto _ : state) rt.world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessTestTrackFrame);

}  // namespace
