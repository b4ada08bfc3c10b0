// Whole GL frames with glFinish each (Mesa llvmpipe on CI machines: software rendering).
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "demo_scene.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace {

struct Gl {
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  demo::DemoAssets assets;
};

// One hidden 1280x720 window for the whole run; nullptr when GL is not available.
Gl* GetGl() {
  static std::unique_ptr<Gl> gl = [] {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto g = std::make_unique<Gl>();
    engine::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.resizable = false;
    g->window = engine::Window::Create(o);
    if (g->window) g->renderer = engine::Renderer::Create();
    if (!g->renderer) return std::unique_ptr<Gl>();
    g->assets = demo::LoadDemoAssets(*g->renderer);
    return g;
  }();
  return gl.get();
}

void RunFrames(benchmark::State& state, engine::RenderList& list, engine::Canvas2D* canvas) {
  Gl* gl = GetGl();
  const glm::ivec2 size = gl->window->DrawableSize();
  for (int warm = 0; warm < 3; ++warm) {  // shader compilation happens on first use
    gl->renderer->DrawScene(list, size);
    gl->renderer->Finish();
  }
  for (auto _ : state) {
    gl->renderer->DrawScene(list, size);
    if (canvas != nullptr) gl->renderer->DrawCanvas(*canvas, size);
    gl->renderer->Finish();
    gl->window->SwapBuffers();
  }
  const engine::RenderStats s = gl->renderer->Stats();
  state.counters["items"] = s.itemsDrawn;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A field of 300 lit boxes (a third textured) on the ground, under sky, fog and two point lights.
void BM_Frame300Boxes(benchmark::State& state) {
  Gl* gl = GetGl();
  if (gl == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  engine::RenderList list;
  demo::BuildDemoScene(gl->assets, 0.0f, list);
  list.items.resize(2);  // keep the ground and the road
  demo::AddBoxField(gl->assets, 300, list);
  RunFrames(state, list, nullptr);
}
BENCHMARK(BM_Frame300Boxes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo's scene and overlay.
void BM_DemoFrame(benchmark::State& state) {
  Gl* gl = GetGl();
  if (gl == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  engine::RenderList list;
  engine::Canvas2D canvas;
  demo::BuildDemoScene(gl->assets, 1.0f, list);
  demo::BuildDemoOverlay(gl->assets, 1.0f, glm::vec2(gl->window->DrawableSize()), canvas);
  RunFrames(state, list, &canvas);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
