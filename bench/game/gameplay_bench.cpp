// How long the gameplay scene takes to load: from the load request to the frame in
// which the level is built and the bike stands at the start (the scene's own timed
// waits, the 9-second countdown, are game time and not counted). Headless, the first
// content level with the standard bike; the runtime is made outside the timing.
#include <memory>

#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "game/play/game_manager.h"
#include "game/scenes/scenes.h"

namespace {

void BM_GameplaySceneLoad(benchmark::State& state) {
  engine::log::SetQuiet(true);
  for (auto _ : state) {
    state.PauseTiming();
    app::RuntimeOptions o;
    o.inMemoryStore = true;
    o.audio = app::AudioOutput::None;
    o.seed = 1234;
    o.writeLogFile = false;
    auto runtime = std::make_unique<app::Runtime>(o);
    state.ResumeTiming();
    runtime->world.LoadScene(game::kGameplayScene);
    runtime->world.Frame(1.0 / 60.0);  // the load, at the frame's end
    runtime->world.Frame(1.0 / 60.0);  // the scene start: level, start gate, bike
    game::GameManager* gm = game::GameManager::instance.in(runtime->world);
    if (!gm || !gm->activePlayer) state.SkipWithError("the bike was not placed");
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameplaySceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
