// Soak: one game process rides the autopilot through many level runs back to back (every
// shipped level in turn; the vehicle test track when there are none), clearing the scene
// between runs as the game does, and reports resident memory after each run, its peak
// and its end. Memory that keeps climbing from run to run is a leak: the soak ends with a
// verdict, and exits 1 when memory at the end is more than kFlatMiB above the first run's.
//   soak [RUNS [MINUTES]]   (default 100 runs; with MINUTES it stops at whichever comes
//                            first; past 200 runs every 100th run is printed)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/runtime.h"
#include "bench/support/headless_runtime.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "game/scenes/scenes.h"
#include "game/state/sound_mixers.h"

namespace {

// Resident and peak resident memory of this process, in MiB (from /proc/self/status).
std::pair<double, double> Memory() {
  std::ifstream in("/proc/self/status");
  double rss = 0, peak = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024.0;
  }
  return {rss, peak};
}

// Bytes the program holds from the allocator now, in MiB: what RSS shows less the
// allocator's own free lists, so a real leak and fragmentation can be told apart.
double HeapInUse() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace

// Allowed growth after the first run: the allocator's own caches settle within this.
constexpr double kFlatMiB = 8.0;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 100;
  const double minutes = argc > 2 ? std::atof(argv[2]) : 0.0;
  if (runs <= 0 || minutes < 0) {
    std::fprintf(stderr, "usage: soak [RUNS [MINUTES]]\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  auto elapsedMinutes = [&] {
    return std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - started).count();
  };
  engine::log::SetQuiet(true);
  app::Runtime rt(bench::HeadlessOptions());
  // The clips are made on a worker once per process; waiting for them first keeps their
  // memory out of the run-to-run figures.
  game::SoundClipsOf(rt.world).Wait();
  const auto& content = game::content::GameContent(rt.world);
  const bool levels = !content.levels.empty() && !content.vehicles.empty() && content.vehicles[0];
  std::printf("soak: %d runs%s on %s\n", runs, minutes > 0 ? (" or " + std::to_string(minutes) + " minutes").c_str() : "",
              levels ? "the shipped levels" : "the test track");
  double firstRss = 0, highAfterFirst = 0;
  int finished = 0, done = 0;
  for (int run = 0; run < runs; ++run) {
    if (minutes > 0 && run > 0 && elapsedMinutes() >= minutes) break;
    std::string what;
    if (levels) {
      rt.world.LoadScene(game::kMenuScene);  // clears the last ride, keeps what the game keeps
      rt.world.Frame(1.0 / 60.0);            // loads happen at the end of a frame
      const auto& level = content.levels[static_cast<std::size_t>(run) % content.levels.size()];
      const auto report = game::content::RideLevel(rt.world, level, *content.vehicles[0]);
      finished += report.finished ? 1 : 0;
      what = report.Line();
    } else {
      rt.world.LoadScene(game::kTestTrackScene);
      rt.world.Frame(1.0 / 60.0);
      rt.input.KeyDown(273);  // full throttle for 30 s: over the hump and the ramp into the wall
      for (int i = 0; i < 30 * 60; ++i) rt.world.Frame(1.0 / 60.0);
      rt.input.KeyUp(273);
      what = "test track, 30 s";
    }
    auto [rss, peak] = Memory();
    if (run == 0) firstRss = rss;
    else if (rss > highAfterFirst) highAfterFirst = rss;
    ++done;
    if (run < 200 || (run + 1) % 100 == 0) {
      std::printf("run %3d  rss %7.1f MiB  heap %7.2f MiB  peak %7.1f MiB  %4.1f min  %s\n", run + 1, rss, HeapInUse(),
                  peak, elapsedMinutes(), what.c_str());
      std::fflush(stdout);
    }
  }
  auto [rss, peak] = Memory();
  std::printf("soak done: %d runs%s in %.1f minutes, memory after the first run %.1f MiB, highest after it %.1f MiB, "
              "at the end %.1f MiB, peak %.1f MiB\n",
              done, levels ? (", " + std::to_string(finished) + " finished").c_str() : "", elapsedMinutes(), firstRss,
              highAfterFirst, rss, peak);
  const double growth = rss - firstRss;
  const bool flat = growth <= kFlatMiB;
  std::printf("memory after the first run: %s (%+.1f MiB, %+.3f KiB per run)\n", flat ? "flat" : "GROWING", growth,
              done > 1 ? growth * 1024.0 / (done - 1) : 0.0);
  std::fflush(stdout);
  // For a heap profiler: leave without tearing the world down, so what the runs left
  // behind shows as not freed.
  if (std::getenv("SOAK_QUICK_EXIT")) std::_Exit(flat ? 0 : 1);
  return flat ? 0 : 1;
}
