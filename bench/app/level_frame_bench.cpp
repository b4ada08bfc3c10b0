// Frame time of the busiest level (the most pieces: level 12) ridden by the autopilot
// at 1280 × 720 in a real GL window (under Xvfb: Mesa's software rasteriser), at each
// quality step. Each frame is the world's step, the 3D scene, the interface and a
// glFinish, timed on the wall clock; prints the median and the 99th percentile.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/app/level_frame_bench [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "engine/render/canvas_2d.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_render_bridge.h"
#include "engine/ui/ui_system.h"
#include "game/content/content_library.h"
#include "game/content/ride_scene.h"

namespace {

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
  engine::log::SetQuiet(true);
  engine::WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.vsync = false;
  wo.resizable = false;
  std::string error;
  auto window = engine::Window::Create(wo, &error);
  auto renderer = window ? engine::Renderer::Create({}, &error) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "no GL window: %s\n", error.c_str());
    return 1;
  }
  int busiest = 0;
  std::size_t most = 0;
  const game::content::ContentSet shipped = game::content::LoadContent({});
  const auto& levels = shipped.levels;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i].pieces.size() >= most) {
      most = levels[i].pieces.size();
      busiest = static_cast<int>(i);
    }
  std::printf("level %d (%s): %zu pieces, %d frames a step, 1280x720\n", busiest + 1,
              levels.empty() ? "built-in" : levels[static_cast<std::size_t>(busiest)].name.c_str(), most, frames);
  for (int step : {2, 1, 0}) {
    app::Runtime rt(bench::HeadlessOptions(7, renderer.get()));
    rt.store->SetInt("Quality", step);
    game::content::SetRideChoice(rt.world, busiest, 0);
    rt.world.LoadScene(11);
    engine::UiRenderBridge bridge(*renderer);
    engine::UiDrawList drawList;
    engine::Canvas2D canvas;
    const glm::ivec2 size = window->DrawableSize();
    std::vector<double> ms;
    std::size_t items = 0;
    for (int f = 0; f < frames + 30; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      rt.world.Frame(1.0 / 60.0);
      rt.render->Draw(size);
      rt.ui->SetScreenSize(glm::vec2(size));
      rt.ui->BuildDrawList(drawList);
      canvas.Clear();
      bridge.Record(drawList, rt.ui->textures(), canvas);
      renderer->DrawCanvas(canvas, size);
      renderer->Finish();
      const auto t1 = std::chrono::steady_clock::now();
      window->SwapBuffers();
      if (f >= 30) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());  // after warm-up
      items = std::max(items, rt.render->lastItemCount());
    }
    const char* names[] = {"low", "medium", "high"};
    std::printf("quality %-6s median %6.2f ms  p99 %6.2f ms  (%zu items, %d draw calls last frame)\n", names[step],
                Percentile(ms, 0.5), Percentile(ms, 0.99), items, renderer->Stats().drawCalls);
  }
  return 0;
}
