// How many simulated seconds of a whole level one wall second buys: the autopilot rides
// a shipped level from the start to its finish, headless, with the course rules, the
// rider and the physics of the game, on fixed 1/60 s frames. Each iteration builds a
// fresh runtime (outside the timing) and rides the whole level.
#include <memory>

#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"

namespace {

const game::content::ContentSet& Shipped() {
  static const game::content::ContentSet set = game::content::LoadContent({});
  return set;
}

std::unique_ptr<app::Runtime> FreshRuntime() {
  return std::make_unique<app::Runtime>(bench::HeadlessOptions(1234));
}

void BM_WholeLevelHeadless(benchmark::State& state) {
  engine::log::SetQuiet(true);
  const auto& set = Shipped();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= set.levels.size() || set.vehicles.empty() || !set.vehicles.front()) {
    state.SkipWithError("no such level");
    return;
  }
  double simulated = 0.0;
  bool finished = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = FreshRuntime();
    state.ResumeTiming();
    const auto report = game::content::RideLevel(runtime->world, set.levels[index], *set.vehicles.front());
    simulated += report.time;
    finished = finished && report.finished;
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
  state.counters["sim_seconds"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["finished"] = finished ? 1.0 : 0.0;
  state.SetLabel(set.levels[index].name);
}
// Level indices 0 (the first), 5 and 11 (the busiest, the benchmark mode's level).
BENCHMARK(BM_WholeLevelHeadless)->Arg(0)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
