// The interface drawn with GL each frame: draw list, canvas, DrawCanvas and glFinish,
// in a hidden 1280x720 window (Mesa's software rasteriser when there is no GPU).
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_screen.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui_render_bridge.h"

namespace {

void BM_DrawScreenWithGl(benchmark::State& state) {
  // Picks SDL's offscreen driver only when neither variable is set. This has to happen before the
  // window is created, since SDL reads the variable when its video part starts.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  o.resizable = false;
  auto window = engine::Window::Create(o);
  // Without a window no renderer is attempted, so the single null check below covers both
  // failures.
  std::unique_ptr<engine::Renderer> renderer = window ? engine::Renderer::Create() : nullptr;
  if (!renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    // The inner scope destroys the bridge, which refers to the renderer, before the renderer is
    // reset.
    engine::World world;
    engine::UiSystem ui(world);
    glm::ivec2 size = window->DrawableSize();
    ui.SetScreenSize(glm::vec2(size));
    uibench::BuildBenchScreen(world);
    engine::UiRenderBridge bridge(*renderer);
    engine::UiDrawList list;
    engine::Canvas2D canvas;
    engine::RenderList empty;
    for (auto _ : state) {
      ui.BuildDrawList(list);
      canvas.Clear();
      bridge.Record(list, ui.textures(), canvas);
      renderer->DrawScene(empty, size);  // clears
      renderer->DrawCanvas(canvas, size);
      // Waits for the drawing to complete, so its cost falls into this iteration.
      renderer->Finish();
    }
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
    state.counters["batches"] = static_cast<double>(canvas.Batches().size());
  }
  // The renderer goes while the window, and with it the GL context, still exists.
  renderer.reset();
}
BENCHMARK(BM_DrawScreenWithGl)->Unit(benchmark::kMillisecond);

}  // namespace
