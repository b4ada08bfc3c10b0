// Soak: one game process rides the autopilot through many level runs back to back (every
// shipped level in turn; the vehicle test track when there are none), clearing the scene
// between runs as the game does, and reports resident memory after each run, its peak
// and its end. Memory that keeps climbing from run to run is a leak.
//   soak [RUNS]   (default 100)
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

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 100;
  if (runs <= 0) {
    std::fprintf(stderr, "usage: soak [RUNS]\n");
    return 2;
  }
  engine::log::SetQuiet(true);
  app::Runtime rt(bench::HeadlessOptions());
  const auto& content = game::content::GameContent(rt.world);
  const bool levels = !content.levels.empty() && !content.vehicles.empty() && content.vehicles[0];
  std::printf("soak: %d runs on %s\n", runs, levels ? "the shipped levels" : "the test track");
  double firstRss = 0;
  int finished = 0;
  for (int run = 0; run < runs; ++run) {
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
    std::printf("run %3d  rss %7.1f MiB  peak %7.1f MiB  %s\n", run + 1, rss, peak, what.c_str());
    std::fflush(stdout);
  }
  auto [rss, peak] = Memory();
  std::printf("soak done: %d runs%s, memory after the first run %.1f MiB, at the end %.1f MiB, peak %.1f MiB\n", runs,
              levels ? (", " + std::to_string(finished) + " finished").c_str() : "", firstRss, rss, peak);
  return 0;
}
