/*
 * Turns the times a FrameTimer gathered into a benchmark report. ReportBenchmark drives it: it
 * copies the run's options and timer state into a BenchmarkSettings, has Summarise reduce the
 * frame times to figures, then prints those through SummaryLine and the CSV functions. The first
 * timed frame is the level's load, so it is kept apart from the averages. FrameCsv works from the
 * timer's records instead and gives one row per frame. BusiestLevel and BenchmarkRidePath serve
 * the set-up before the run.
 */
#include "app/benchmark.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <thread>

#include "app/command_line.h"
#include "game/content/content_library.h"

namespace app {

// The vector is taken by value because the function erases and sorts it; the caller's list keeps
// its frame order. With no frames the defaults come back, and with just the load frame only loadMs
// and targetFps are set. targetFps must not be zero.
FrameSummary Summarise(std::vector<double> t, double targetFps) {
  FrameSummary s;
  s.targetFps = targetFps;
  if (t.empty()) return s;
  s.loadMs = t.front() * 1000.0;
  t.erase(t.begin());
  s.frames = static_cast<int>(t.size());
  if (t.empty()) return s;
  const double target = 1.0 / targetFps;
  s.totalSeconds = std::accumulate(t.begin(), t.end(), 0.0);
  // slowShare first gathers seconds and becomes a fraction only after the loop. At a target of 50
  // fps (20 ms), frames of 10 and 30 ms give a share of 0.03 / 0.04 = 0.75 and an excess of 10 ms.
  // A frame exactly on target is not slow.
  for (double f : t)
    if (f > target) {
      s.slowShare += f;
      s.excessMs += (f - target) * 1000.0;
    }
  s.slowShare = s.totalSeconds > 0 ? s.slowShare / s.totalSeconds : 0;
  std::sort(t.begin(), t.end());
  const std::size_t n = t.size();
  s.meanMs = s.totalSeconds / static_cast<double>(n) * 1000.0;
  s.meanFps = s.totalSeconds > 0 ? static_cast<double>(n) / s.totalSeconds : 0;
  s.medianMs = (n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2) * 1000.0;
  // Nearest rank: the smallest frame time at or above 99 % of the frames.
  std::size_t rank = (99 * n + 99) / 100;
  // The rank counts from 1, hence the minus one: 250 frames give rank 248, which is t[247].
  s.p99Ms = t[std::clamp<std::size_t>(rank, 1, n) - 1] * 1000.0;
  s.worstMs = t.back() * 1000.0;
  // One frame in a hundred, rounded down but at least one: 250 frames give 2, and below 200 frames
  // the low is simply the rate of the worst frame.
  const std::size_t slowest = std::max<std::size_t>(1, n / 100);
  double slowSum = std::accumulate(t.end() - static_cast<std::ptrdiff_t>(slowest), t.end(), 0.0);
  // Frames divided by their summed time, not an average of rates: 20 ms and 30 ms give 2 / 0.05 =
  // 40 fps.
  s.onePercentLowFps = slowSum > 0 ? static_cast<double>(slowest) / slowSum : 0;
  return s;
}

namespace {
std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}
std::string CsvText(std::string s) {
  // Quoted when it holds a separator or a quote; quotes doubled.
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // An inner quote is written twice, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
std::string ScaleText(const BenchmarkSettings& b) {
  std::string range = Fixed(b.scaleMin, 2);
  // A single figure is enough when the scale never moved: "1.00 fixed" against "0.50-1.00
  // dynamic".
  if (b.scaleMax != b.scaleMin) range += "-" + Fixed(b.scaleMax, 2);
  return range + (b.dynamicScale ? " dynamic" : " fixed");
}
}  // namespace

// A negative cpuMedianMs means it was not taken, so that clause is dropped; CsvRow still writes
// the -1 to keep its column. slowShare is shown as a percentage here but stays a fraction from 0
// to 1 in the CSV.
std::string SummaryLine(const FrameSummary& s, const BenchmarkSettings& b) {
  return "benchmark " + b.mode + " " + std::to_string(b.width) + "x" + std::to_string(b.height) + " quality " +
         b.quality + ", render scale " + ScaleText(b) + ", " + std::to_string(b.cores) + " cores, " + b.renderer + ", level " +
         std::to_string(b.level) + ": " + std::to_string(s.frames) + " frames, mean " + Fixed(s.meanFps, 1) +
         " fps (" + Fixed(s.meanMs, 2) + " ms), median " + Fixed(s.medianMs, 2) + " ms, 1% low " +
         Fixed(s.onePercentLowFps, 1) + " fps, p99 " + Fixed(s.p99Ms, 2) + " ms, worst " + Fixed(s.worstMs, 2) +
         " ms, " + Fixed(s.slowShare * 100.0, 2) + "% of time in frames over " + Fixed(1000.0 / s.targetFps, 1) +
         " ms (" + Fixed(s.excessMs, 1) + " ms beyond); level load " + Fixed(s.loadMs, 1) + " ms, first frame " +
         Fixed(s.firstFrameMs, 1) + " ms after launch" +
         (s.cpuMedianMs >= 0 ? "; CPU time a frame, median " + Fixed(s.cpuMedianMs, 2) + " ms" : "");
}

// The names must stay in step with the order of the fields in CsvRow, as nothing else ties them
// together.
std::string CsvHeader() {
  return "mode,width,height,quality,cores,renderer,level,vehicle,target_fps,frames,total_s,mean_fps,mean_ms,"
         "median_ms,one_percent_low_fps,p99_ms,worst_ms,slow_time_share,excess_ms,load_ms,first_frame_ms,"
         "render_scale,render_scale_min,render_scale_max,cpu_median_ms";
}

std::string CsvRow(const FrameSummary& s, const BenchmarkSettings& b) {
  return CsvText(b.mode) + "," + std::to_string(b.width) + "," + std::to_string(b.height) + "," +
         CsvText(b.quality) + "," + std::to_string(b.cores) + "," + CsvText(b.renderer) + "," +
         std::to_string(b.level) + "," + std::to_string(b.vehicle) + "," + Fixed(s.targetFps, 1) + "," +
         std::to_string(s.frames) + "," + Fixed(s.totalSeconds, 4) + "," + Fixed(s.meanFps, 2) + "," +
         Fixed(s.meanMs, 3) + "," + Fixed(s.medianMs, 3) + "," + Fixed(s.onePercentLowFps, 2) + "," +
         Fixed(s.p99Ms, 3) + "," + Fixed(s.worstMs, 3) + "," + Fixed(s.slowShare, 4) + "," + Fixed(s.excessMs, 2) + "," + Fixed(s.loadMs, 2) + "," +
         Fixed(s.firstFrameMs, 2) + "," + (b.dynamicScale ? "dynamic" : "fixed") + "," + Fixed(b.scaleMin, 3) + "," +
         Fixed(b.scaleMax, 3) + "," + Fixed(s.cpuMedianMs, 3);
}

int BusiestLevel(const game::content::ContentSet& content) {
  const auto& levels = content.levels;
  int best = -1;
  std::size_t most = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    std::size_t count = l.pieces.size() + l.stunts.size() + l.water.size() + l.triggers.size() +
                        l.checkpoints.size() + l.animatedTracks.size();
    // The test on best lets the first level win even with a count of zero. The strict comparison
    // leaves a tie with the earlier level.
    if (best < 0 || count > most) {
      best = static_cast<int>(i);
      most = count;
    }
  }
  return best;
}

std::filesystem::path BenchmarkRidePath() { return game::content::ShippedContentDir() / "scripts" / "benchmark.txt"; }

std::string QualityName(int step) {
  switch (step) {
    case 0: return "Low";
    case 2: return "High";
    default: return "Medium";
  }
}

std::string FrameCsv(const std::vector<FrameRecord>& records, bool split) {
  // Decided over all records before the header is written, so every row has the same columns even
  // if only some frames were counted.
  const bool counters = std::any_of(records.begin(), records.end(), [](const FrameRecord& r) { return r.counted; });
  std::string out = "frame,total_ms,scale,update_ms,scene_ms,upscale_ms,interface_ms,swap_ms,timing,cpu_ms";
  if (counters)
    out += ",draw_calls,triangles,shadow_draws,shadow_triangles,view_pixels,frag_shadow,frag_opaque,frag_sky,"
           "frag_transparent,frag_particles,frag_interface";
  out += "\n";
  const char* timing = split ? "finished" : "recorded";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FrameRecord& r = records[i];
    out += std::to_string(i) + "," + Fixed(r.totalSeconds * 1000.0, 3) + "," + Fixed(r.scale, 2);
    // The phases follow FramePhase order, which the header's update to swap columns repeat.
    for (double p : r.phaseSeconds) out += "," + Fixed(p * 1000.0, 3);
    out += std::string(",") + timing + "," + Fixed(r.cpuSeconds * 1000.0, 3);
    if (counters) {
      const engine::RenderStats& c = r.render;
      const bool on = r.counted;
      // The casts give the braced list one element type, without which it would not compile.
      for (long long v : {static_cast<long long>(c.drawCalls), c.triangles, static_cast<long long>(c.shadowDrawCalls),
                          c.shadowTriangles, static_cast<long long>(c.viewPixels)})
        out += "," + std::to_string(on ? v : -1);
      for (long long f : c.fragments) out += "," + std::to_string(on ? f : -1);
    }
    out += "\n";
  }
  return out;
}

bool ReportBenchmark(const CommandLine& cl, const FrameTimer& timer, std::ostream& out) {
  BenchmarkSettings b;
  b.mode = cl.headless ? "headless" : "window";
  b.width = cl.width;
  b.height = cl.height;
  b.quality = QualityName(timer.qualityStep);
  b.scaleMin = timer.scaleMin;
  b.scaleMax = timer.scaleMax;
  b.dynamicScale = timer.dynamicScale;
  b.cores = CoresAvailable();
  b.renderer = timer.renderer;
  b.level = cl.level;
  b.vehicle = cl.vehicle;
  FrameSummary s = Summarise(timer.frames, cl.targetFps);
  s.firstFrameMs = timer.firstFrameSeconds * 1000.0;
  // Record 0 is the load, so a median needs at least two records; otherwise cpuMedianMs stays at
  // -1.
  if (timer.records.size() > 1) {
    std::vector<double> cpu;
    for (std::size_t i = 1; i < timer.records.size(); ++i) cpu.push_back(timer.records[i].cpuSeconds * 1000.0);
    // Only the middle element has to be in place, so a full sort is not needed. An even count
    // takes the upper of the two middle values: index 2 of 4.
    std::nth_element(cpu.begin(), cpu.begin() + static_cast<std::ptrdiff_t>(cpu.size() / 2), cpu.end());
    s.cpuMedianMs = cpu[cpu.size() / 2];
  }
  out << SummaryLine(s, b) << '\n' << CsvHeader() << '\n' << CsvRow(s, b) << '\n';
  bool ok = true;
  if (!cl.benchmarkCsv.empty()) {
    std::ofstream file(cl.benchmarkCsv);
    file << CsvHeader() << '\n' << CsvRow(s, b) << '\n';
    // A file that failed to open stays in a failed state through the writes, so one test covers
    // both. The failure is remembered in ok, and the per-frame file is still attempted.
    if (!file) {
      out << "cannot write " << cl.benchmarkCsv.string() << '\n';
      ok = false;
    } else {
      out << "benchmark figures written to " << cl.benchmarkCsv.string() << '\n';
    }
  }
  if (!cl.frameCsv.empty()) {
    std::ofstream file(cl.frameCsv);
    file << FrameCsv(timer.records, timer.phasesFinished);
    if (!file) {
      out << "cannot write " << cl.frameCsv.string() << '\n';
      ok = false;
    } else {
      out << "per-frame times written to " << cl.frameCsv.string() << '\n';
    }
  }
  return ok;
}

// Sums the time of all the process's threads, so a frame's difference can exceed its wall time.
// Only differences between two readings are used.
double FrameTimer::ProcessCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int CoresAvailable() {
#ifndef __EMSCRIPTEN__
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 asks about the calling thread. If the query fails, control falls through to the
  // hardware count.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace app
