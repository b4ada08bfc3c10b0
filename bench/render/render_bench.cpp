// Costs of the GL-free render work done every frame or at level load.
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/canvas_2d.h"
#include "engine/render/draw_order.h"
#include "engine/render/image.h"
#include "engine/render/primitives.h"

namespace {

void BM_MakeBox(benchmark::State& state) {
  // DoNotOptimize takes the result so that the compiler can't drop the mesh building as unused
  // work.
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakeBox({1, 2, 3}));
}
BENCHMARK(BM_MakeBox);

void BM_MakeRamp(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakeRamp(4, 6, 1.5f));
}
BENCHMARK(BM_MakeRamp);

void BM_MakeCylinder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakeCylinder(0.5f, 2, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_MakeCylinder)->Arg(24)->Arg(64);

void BM_MakeSphere(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  // The second count is half the first, 24 with 12 and 64 with 32, so their product grows about
  // sevenfold between the two cases.
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakeSphere(0.5f, segments, segments / 2));
}
BENCHMARK(BM_MakeSphere)->Arg(24)->Arg(64);

void BM_MakeCapsule(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakeCapsule(0.5f, 2, 32, 8));
}
BENCHMARK(BM_MakeCapsule);

void BM_MakePlane(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The 100 by 100 size is the same in both cases, so only n sets the two figures apart.
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakePlane(100, 100, {10, 10}, n));
}
BENCHMARK(BM_MakePlane)->Arg(1)->Arg(64);

// Culling and sorting 300 items, a third of them transparent.
void BM_BuildDrawOrder(benchmark::State& state) {
  engine::RenderList list;
  // Computed once, before the timing: the items share one mesh handle, so one box serves them all.
  const engine::Bounds unit = engine::MakeBox().ComputeBounds();
  for (int i = 0; i < 300; ++i) {
    engine::RenderItem item;
    item.mesh = engine::MeshHandle{0, 1};
    item.material.alphaBlend = i % 3 == 0;
    // A grid 20 wide and 15 deep, x from -25 to 22.5 and z from 5 to 40. Item 47 is column 7, row
    // 2: x = -7.5, z = 10.
    item.model = glm::translate(glm::mat4(1.0f), glm::vec3((i % 20 - 10) * 2.5f, 0, 5 + (i / 20) * 2.5f));
    list.items.push_back(item);
  }
  auto bounds = [&](engine::MeshHandle) -> std::optional<engine::Bounds> { return unit; };
  for (auto _ : state) benchmark::DoNotOptimize(engine::BuildDrawOrder(list, 16.0f / 9.0f, bounds));
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_BuildDrawOrder);

// An interface frame: 400 rects over 4 textures with a scissor change every 50.
void BM_CanvasRecord(benchmark::State& state) {
  engine::Canvas2D canvas;
  for (auto _ : state) {
    canvas.Clear();
    for (int i = 0; i < 400; ++i) {
      if (i % 50 == 0) {
        canvas.PopScissor();
        canvas.PushScissor({0, static_cast<float>(i), 400, 300});
      }
      // Rects 9 wide on a pitch of 10 never overlap. They fill 40 columns and 10 rows, so rect 85
      // lands at x = 50, y = 20.
      const engine::Rect r{static_cast<float>(i % 40) * 10.0f, static_cast<float>(i / 40) * 10.0f, 9, 9};
      // Integer division gives textures 0 to 3, changing at 100, 200 and 300, where the scissor
      // changes too, so the rects come in eight runs of 50.
      canvas.DrawTexturedRect(r, engine::TextureHandle{static_cast<std::uint32_t>(i / 100), 1});
    }
    benchmark::DoNotOptimize(canvas.Batches().data());
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_CanvasRecord);

void BM_MakeNoiseImage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::MakeNoiseImage(256, 8, 1, {0, 0, 0, 1}, {1, 1, 1, 1}));
}
BENCHMARK(BM_MakeNoiseImage)->Unit(benchmark::kMillisecond);

}  // namespace
