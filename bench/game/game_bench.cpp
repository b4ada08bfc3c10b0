// How many simulated seconds of the player's bike driving the test track one wall
// second buys: the whole game runtime (controller, physics wheels, Bullet, the course's
// colliders), headless, at the game's 60 frames and 50 physics steps a second.
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/skidmarks.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kLapSeconds = 7;  // start, hump, ramp jump, landing; before the wall

// A fresh track and bike at the start, full throttle, steered back onto the line x = 0.
struct Lap {
  Lap() {
    runtime = std::make_unique<app::Runtime>(bench::HeadlessOptions(1234));
    game::BuildTestTrackCourse(runtime->world);
    bike = game::SpawnTestBike(runtime->world).GetComponent<game::BikeControl>();
    bike->controlMode = game::ControlMode::touch;
    bike->accelFwd = 1.0f;
  }
  void Second() {
    namespace m = engine::math;
    for (int i = 0; i < 60; ++i) {
      const float x = bike->node().position().x;
      const float heading = m::DeltaAngle(0.0f, bike->node().eulerAngles().y);
      bike->steerAmount = m::Clamp(-(0.3f * x + 0.05f * heading), -0.3f, 0.3f);
      runtime->world.Frame(kFrame);
    }
  }
  std::unique_ptr<app::Runtime> runtime;
  game::BikeControl* bike = nullptr;
};

// One simulated second per iteration; a new lap (built outside the timing) every
// kLapSeconds. The rate counter is simulated seconds per wall second.
void BM_BikeOnTestTrack(benchmark::State& state) {
  engine::log::SetQuiet(true);
  auto lap = std::make_unique<Lap>();
  int seconds = 0;
  for (auto _ : state) {
    if (seconds++ == kLapSeconds) {
      state.PauseTiming();
      lap = std::make_unique<Lap>();
      seconds = 1;
      state.ResumeTiming();
    }
    lap->Second();
  }
  state.counters["sim_seconds"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BikeOnTestTrack)->Unit(benchmark::kMillisecond);

// The skid-mark ribbon rebuilt from a full ring (1024 sections, one long slide: 1022
// quads drawn), as at the end of a frame in which a section was added; the upload to
// the render device is not included (the null device here).
void BM_SkidmarkRebuildFullRing(benchmark::State& state) {
  engine::log::SetQuiet(true);
  engine::World world;
  game::Skidmarks* marks = nullptr;
  world.Build("Skidmarks", [&](engine::Object& o) { marks = &o.AddComponent<game::Skidmarks>(); });
  int last = -1;
  for (int i = 0; i < marks->maxMarks + 100; ++i)
    last = marks->AddSkidMark({std::sin(0.01f * static_cast<float>(i)), 0, 0.1f * static_cast<float>(i)}, {0, 1, 0},
                              0.7f, last);
  std::size_t quads = 0;
  for (auto _ : state) {
    game::SkidMesh mesh = marks->BuildMesh();
    quads = mesh.mesh.positions.size() / 4;
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_SkidmarkRebuildFullRing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
