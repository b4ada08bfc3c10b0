// Interface costs per frame without GL: layout, draw list, hit tests, text layout and
// recording into the renderer's canvas.
#include <benchmark/benchmark.h>

#include "bench_screen.h"
#include "engine/render/null_render_device.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_render_bridge.h"

namespace {

// Members are constructed in the order they are declared: ui takes world by reference, so world
// has to stand first and outlive it. Building one draw list in the constructor keeps first-time
// work out of the timed loops.
struct Screen {
  engine::World world;
  engine::UiSystem ui{world};
  engine::UiDrawList list;
  Screen() {
    ui.SetScreenSize({1280, 720});
    uibench::BuildBenchScreen(world);
    ui.BuildDrawList(list);  // bakes the glyph atlases once
  }
};

void BM_LayoutOnly(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.ui.UpdateLayout();
  state.counters["widgets"] = static_cast<double>(s.ui.elementCount());
}
BENCHMARK(BM_LayoutOnly);

void BM_BuildDrawList(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.ui.BuildDrawList(s.list);
    benchmark::DoNotOptimize(s.list.vertices.data());
  }
  state.counters["widgets"] = static_cast<double>(s.ui.elementCount());
  state.counters["triangles"] = static_cast<double>(s.list.triangleCount());
  state.counters["commands"] = static_cast<double>(s.list.commands.size());
}
BENCHMARK(BM_BuildDrawList);

// Every label's text changes each frame (counters ticking): the layouts are redone.
void BM_BuildDrawListWithChangingText(benchmark::State& state) {
  Screen s;
  std::vector<engine::Text*> texts;
  for (engine::Object* r : s.world.roots()) r->GetComponentsInChildren(texts);
  int n = 0;
  for (auto _ : state) {
    ++n;
    // n grows with every pass, so each label gets a string that differs from its last one: 1, then
    // 2, then 3.
    for (engine::Text* t : texts) t->text = std::to_string(n);
    s.ui.BuildDrawList(s.list);
  }
  state.counters["labels"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_BuildDrawListWithChangingText);

void BM_HitTest(benchmark::State& state) {
  Screen s;
  s.ui.UpdateLayout();
  float x = 0;
  for (auto _ : state) {
    // Probes move right in steps of 37: 37, 74, up to 1295, then 0 and round again. At y = 360
    // they cross the fourth row of buttons, which spans 300 to 376, and the gaps between them.
    x = x > 1270 ? 0 : x + 37;
    benchmark::DoNotOptimize(s.ui.HitTest({x, 360}));
  }
}
BENCHMARK(BM_HitTest);

void BM_TapThroughPointerPath(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    // Both events carry pointer 1 at the same spot, which lies inside button B0 (x 30 to 154, y 30
    // to 106), so they make one tap on it.
    s.ui.Feed({1, engine::PointerPhase::Began, {90, 70}});
    s.ui.Feed({1, engine::PointerPhase::Ended, {90, 70}});
    s.ui.world().Frame(1.0 / 60.0);  // the frame delivers the tap to the widgets
  }
}
BENCHMARK(BM_TapThroughPointerPath);

void BM_LayoutParagraph(benchmark::State& state) {
  engine::World world;
  engine::UiSystem ui(world);
  engine::Font& font = ui.fonts().Get(engine::FontStyle::Regular);
  engine::TextLayoutParams p;
  p.pixelSize = static_cast<float>(state.range(0));
  p.box = {600, 2000};
  const char* text =
      "Reach the finish line without falling into the water to unlock the next level and collect every stunt "
      "bonus on the way. Watch a video to revive once per run.";
  engine::LayoutText(font, text, p);  // bake
  for (auto _ : state) benchmark::DoNotOptimize(engine::LayoutText(font, text, p));
}
BENCHMARK(BM_LayoutParagraph)->Arg(16)->Arg(48);

void BM_BakeAtlas(benchmark::State& state) {
  engine::World world;
  engine::UiSystem ui(world);
  engine::Font& font = ui.fonts().Get(engine::FontStyle::Bold);
  float size = 12;
  for (auto _ : state) {
    size += 1;  // a new size each time
    benchmark::DoNotOptimize(font.AtlasFor(size).texture);
  }
}
// The count is fixed because the size grows by one each pass: 40 passes cover 13 to 52. A count
// picked by elapsed time would change which sizes are measured.
BENCHMARK(BM_BakeAtlas)->Iterations(40);

// Both fonts baked at the size buckets the game's screens use, from a fresh library each
// time: the time of the whole set and the atlas pixels it holds.
void BM_BakeGameSizes(benchmark::State& state) {
  const float sizes[] = {12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 48, 56, 64, 80, 96, 120, 160};
  double bytes = 0, atlases = 0;
  for (auto _ : state) {
    // Made anew each pass, so no atlas is left from the one before; fonts refers to textures, so
    // textures is declared first.
    engine::UiTextures textures;
    engine::FontLibrary fonts(textures);
    for (engine::FontStyle style : {engine::FontStyle::Regular, engine::FontStyle::Bold})
      for (float size : sizes) benchmark::DoNotOptimize(fonts.Get(style).AtlasFor(size).texture);
    state.PauseTiming();
    // Reset each pass, so the counters give one set and not the sum of three.
    bytes = atlases = 0;
    for (const auto& [id, tex] : textures.all()) {
      bytes += static_cast<double>(tex.pixels.size());
      atlases += 1;
    }
    // Timing resumes before the scope ends, so freeing the library and its textures is part of the
    // measured time.
    state.ResumeTiming();
  }
  state.counters["atlas_MiB"] = bytes / (1024.0 * 1024.0);
  state.counters["atlases"] = atlases;
}
BENCHMARK(BM_BakeGameSizes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecordIntoCanvas(benchmark::State& state) {
  Screen s;
  engine::NullRenderDevice device;
  engine::UiRenderBridge bridge(device);
  engine::Canvas2D canvas;
  for (auto _ : state) {
    // Without this the recordings would pile up in the canvas, and the batch count would cover all
    // passes together.
    canvas.Clear();
    bridge.Record(s.list, s.ui.textures(), canvas);
    benchmark::DoNotOptimize(canvas.Vertices().data());
  }
  state.counters["batches"] = static_cast<double>(canvas.Batches().size());
}
BENCHMARK(BM_RecordIntoCanvas);

}  // namespace
