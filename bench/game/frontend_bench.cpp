// What the front end costs: building the menu scene (showroom, seven vehicle models,
// every screen and the daily-reward window) and one menu frame with its interface laid
// out, headless. A scene load is a hitch the player sees; a frame is the menu's budget.
#include <memory>

#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/scenes.h"

namespace {

std::unique_ptr<app::Runtime> MakeRuntime() {
  auto rt = std::make_unique<app::Runtime>(bench::HeadlessOptions(1234));
  rt->store->SetInt("FirstTimePrivacy", 1);
  rt->store->SetInt("FirstLoad", 1);
  return rt;
}

// One load of the menu scene per iteration (the previous one is torn down by it).
void BM_MenuSceneLoad(benchmark::State& state) {
  engine::log::SetQuiet(true);
  auto rt = MakeRuntime();
  rt->world.LoadScene(game::kMenuScene);
  rt->world.Frame(1.0 / 60.0);
  for (auto _ : state) {
    rt->world.LoadScene(game::kMenuScene);
    rt->world.Frame(1.0 / 60.0);
  }
  state.counters["objects"] = static_cast<double>(rt->world.objectCount());
}
BENCHMARK(BM_MenuSceneLoad)->Unit(benchmark::kMillisecond);

// One menu frame: world frame, interface layout and draw list.
void BM_MenuFrame(benchmark::State& state) {
  engine::log::SetQuiet(true);
  auto rt = MakeRuntime();
  rt->world.LoadScene(game::kMenuScene);
  for (int i = 0; i < 5; ++i) rt->world.Frame(1.0 / 60.0);
  engine::UiDrawList list;
  for (auto _ : state) {
    rt->world.Frame(1.0 / 60.0);
    rt->ui->BuildDrawList(list);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
