#pragma once
// The --benchmark mode: a fixed recorded ride on the busiest level, every frame timed
// from its start to the end of its buffer swap (or of its world frame headless), then
// the figures as one line and as CSV with the settings used.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/render_device.h"

namespace game::content {
struct ContentSet;
}

namespace app {

struct FrameSummary {
  int frames = 0;
  double targetFps = 60.0;
  double totalSeconds = 0;   // wall time of every frame together
  double meanMs = 0, medianMs = 0, p99Ms = 0, worstMs = 0;
  double meanFps = 0;
  double onePercentLowFps = 0;  // frames per second over the slowest 1 % of frames
  double slowShare = 0;         // share of total time spent in frames slower than the target
  double excessMs = 0;          // time those frames took beyond the target, all together
  double loadMs = 0;            // the first frame, which builds the level (not in the figures)
  double firstFrameMs = 0;      // from the start of main() to the end of the first frame
  double cpuMedianMs = -1;      // the process's CPU time in a frame, median (-1: not taken)
};

// Figures of `frameSeconds` (wall seconds of each frame) against `targetFps`. The first
// frame loads the scene: it is reported as loadMs and left out of the rest.
FrameSummary Summarise(std::vector<double> frameSeconds, double targetFps);

struct BenchmarkSettings {
  std::string mode = "headless";  // "window" or "headless"
  int width = 1280, height = 720;
  std::string quality = "Medium";
  float scaleMin = 1.0f, scaleMax = 1.0f;  // the 3D view's render scale over the timed frames
  bool dynamicScale = false;               // the scale followed the frame times
  int cores = 1;                  // cores this process may run on
  std::string renderer = "none";  // the GL renderer string; "none" headless
  int level = 0, vehicle = 0;
};

std::string SummaryLine(const FrameSummary& s, const BenchmarkSettings& b);
std::string CsvHeader();
std::string CsvRow(const FrameSummary& s, const BenchmarkSettings& b);

// The shipped level with the most pieces, stunt objects, water and triggers (-1: none).
int BusiestLevel(const game::content::ContentSet& content);
// The recorded ride the benchmark replays (a scenario script of key presses by frame).
std::filesystem::path BenchmarkRidePath();
// The name of a quality step (0 Low, 1 Medium, 2 High; others Medium).
std::string QualityName(int step);
// Cores the process may run on (taskset narrows it), at least 1.
int CoresAvailable();

// The parts a windowed frame is split into for the per-frame trace, in frame order:
// the script step and world frame (with event pumping), the 3D view, its stretch onto
// the window, the interface, the buffer swap.
enum class FramePhase { Update, Scene, Upscale, Interface, Swap };
inline constexpr int kFramePhases = 5;

// One timed frame of the per-frame trace (--frame-csv).
struct FrameRecord {
  double totalSeconds = 0;
  float scale = 1.0f;                   // the 3D view's render scale the frame was drawn at
  double phaseSeconds[kFramePhases]{};  // by FramePhase; 0 where a phase was not timed
  // CPU time the whole process (the game's thread, a software rasteriser's workers)
  // spent in the frame: steadier than the wall time on a machine others are using.
  double cpuSeconds = 0;
  bool counted = false;                 // the renderer's counters below were taken
  engine::RenderStats render;           // draw calls, triangles, fragments per pass
};

// The per-frame trace as CSV: a header, then one row per frame (index 0 the load).
// `split` says whether the phases were timed with the GPU's work finished after each
// (--frame-split); without it they are the CPU's recording times. When any frame has the
// renderer's counters, they follow as columns (-1 where a pass was not counted).
std::string FrameCsv(const std::vector<FrameRecord>& records, bool split);

// Wall-clock frame timer: Begin() once, Mark() at the end of every frame.
class FrameTimer {
public:
  // The start of main(): the first frame is also timed from here.
  std::chrono::steady_clock::time_point launch = std::chrono::steady_clock::now();
  double firstFrameSeconds = 0;
  void Begin() {
    last_ = phaseStart_ = std::chrono::steady_clock::now();
    lastCpu_ = ProcessCpuSeconds();
  }
  // Ends a part of the current frame: the time since the last part ended (or the frame
  // began) is added to it.
  void EndPhase(FramePhase p) {
    auto now = std::chrono::steady_clock::now();
    current_.phaseSeconds[static_cast<int>(p)] += std::chrono::duration<double>(now - phaseStart_).count();
    phaseStart_ = now;
  }
  void Mark() {
    auto now = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    current_.cpuSeconds = cpu - lastCpu_;
    lastCpu_ = cpu;
    if (frames.empty()) firstFrameSeconds = std::chrono::duration<double>(now - launch).count();
    frames.push_back(std::chrono::duration<double>(now - last_).count());
    current_.totalSeconds = frames.back();
    records.push_back(current_);
    current_ = {};
    last_ = phaseStart_ = now;
  }
  // The quality step and render scale a frame was drawn with (before its Mark()); the
  // first frame, the level's load, is left out as in the figures.
  void NoteRender(const engine::RenderStats& s) {
    current_.counted = true;
    current_.render = s;
  }
  void NoteFrame(int step, float scale) {
    qualityStep = step;
    current_.scale = scale;
    if (frames.empty()) return;
    scaleMin = scaleSeen ? std::min(scaleMin, scale) : scale;
    scaleMax = scaleSeen ? std::max(scaleMax, scale) : scale;
    scaleSeen = true;
  }
  std::vector<double> frames;
  std::vector<FrameRecord> records;  // the same frames with their scale and parts
  bool phasesFinished = false;       // the parts were timed with the GPU's work finished
  std::string renderer = "none";  // filled in by the windowed runner
  int qualityStep = -1;           // of the last frame; -1: none drawn
  float scaleMin = 1.0f, scaleMax = 1.0f;
  bool scaleSeen = false;
  bool dynamicScale = false;

private:
  static double ProcessCpuSeconds();
  double lastCpu_ = ProcessCpuSeconds();
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point phaseStart_ = last_;
  FrameRecord current_;
};

struct CommandLine;
// Prints the line and the CSV of a finished run (and writes the CSV to --benchmark-csv
// and the per-frame trace to --frame-csv when given); false when a file cannot be written.
bool ReportBenchmark(const CommandLine& cl, const FrameTimer& timer, std::ostream& out);

}  // namespace app
