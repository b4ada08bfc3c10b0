// How long the gameplay scene takes to load: from the load request to the frame in
// which the level is built and the bike stands at the start (the scene's own timed
// waits, the 9-second countdown, are game time and not counted). Headless, the first
// content level with the standard bike; the runtime is made outside the timing.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/play/game_manager.h"
#include "game/scenes/scenes.h"

namespace {

void BM_GameplaySceneLoad(benchmark::State& state) {
  engine::log::SetQuiet(true);
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<app::Runtime>(bench::HeadlessOptions(1234));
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

// The same with a GL device (a hidden window; SDL's offscreen driver without a
// display), up to the first frame drawn: the level's meshes and textures uploaded.
void BM_GameplaySceneLoadDrawn(benchmark::State& state) {
  engine::log::SetQuiet(true);
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::WindowOptions wo;
  wo.hidden = true;
  wo.vsync = false;
  auto window = engine::Window::Create(wo);
  auto renderer = window ? engine::Renderer::Create() : nullptr;
  if (!renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<app::Runtime>(bench::HeadlessOptions(1234, renderer.get()));
    state.ResumeTiming();
    runtime->world.LoadScene(game::kGameplayScene);
    runtime->world.Frame(1.0 / 60.0);
    runtime->world.Frame(1.0 / 60.0);
    runtime->render->Draw(window->DrawableSize());
    renderer->Finish();
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameplaySceneLoadDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
