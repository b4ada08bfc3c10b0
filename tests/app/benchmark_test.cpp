#include "app/benchmark.h"

#include <sstream>

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace app {
namespace {

// The first frame builds the level and is reported apart; the rest make the figures.
TEST(BenchmarkFigures, SlowFramesTheirShareAndExcess) {
  // Load 500 ms, then 98 frames of 10 ms and two of 30 ms against 60 fps (16.67 ms).
  std::vector<double> t{0.5};
  for (int i = 0; i < 98; ++i) t.push_back(0.010);
  t.push_back(0.030);
  t.push_back(0.030);
  FrameSummary s = Summarise(t, 60.0);
  EXPECT_EQ(s.frames, 100);
  EXPECT_NEAR(s.loadMs, 500.0, 1e-9);
  EXPECT_NEAR(s.totalSeconds, 1.04, 1e-9);
  EXPECT_NEAR(s.meanMs, 10.4, 1e-9);
  EXPECT_NEAR(s.medianMs, 10.0, 1e-9);
  EXPECT_NEAR(s.worstMs, 30.0, 1e-9);
  EXPECT_NEAR(s.p99Ms, 30.0, 1e-9);  // the 99th of 100 sorted frames
  EXPECT_NEAR(s.onePercentLowFps, 1.0 / 0.030, 1e-6);
  EXPECT_NEAR(s.slowShare, 0.060 / 1.04, 1e-9);
  EXPECT_NEAR(s.excessMs, 2 * (30.0 - 1000.0 / 60.0), 1e-9);
}

TEST(BenchmarkFigures, NoFramesOrOnlyTheLoad) {
  EXPECT_EQ(Summarise({}, 60).frames, 0);
  FrameSummary s = Summarise({0.2}, 60);
  EXPECT_EQ(s.frames, 0);
  EXPECT_EQ(s.meanFps, 0);
  EXPECT_NEAR(s.loadMs, 200.0, 1e-9);
}

TEST(BenchmarkCsv, RowMatchesHeaderAndQuotesTheRenderer) {
  BenchmarkSettings b;
  b.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
  std::string row = CsvRow(Summarise({0.1, 0.02, 0.01}, 60), b);
  std::string header = CsvHeader();
  auto commas = [](const std::string& s) {
    int n = 0;
    bool quoted = false;
    for (char c : s) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) ++n;
    }
    return n;
  };
  EXPECT_EQ(commas(row), commas(header));
  EXPECT_NE(row.find("\"llvmpipe (LLVM 15.0.6, 256 bits)\""), std::string::npos);
}

// The settings reported are the ones the frames were drawn with: the quality step of the
// frames (not a store read before the first-run defaults) and the render scale's range,
// leaving out the loading frame.
TEST(BenchmarkSettingsReported, QualityStepAndRenderScaleRangeOfTheDrawnFrames) {
  FrameTimer timer;
  timer.dynamicScale = true;
  timer.NoteFrame(2, 0.3f);  // the load, before the defaults: not counted
  timer.frames.push_back(0.5);
  const float scales[] = {1.0f, 0.7f, 0.55f, 0.6f};
  for (float scale : scales) {
    timer.NoteFrame(1, scale);
    timer.frames.push_back(0.016);
  }
  CommandLine cl;
  cl.headless = true;
  std::ostringstream out;
  ASSERT_TRUE(ReportBenchmark(cl, timer, out));
  const std::string text = out.str();
  EXPECT_NE(text.find("quality Medium, render scale 0.55-1.00 dynamic,"), std::string::npos) << text;
  EXPECT_NE(text.find(",dynamic,0.550,1.000,-1.000\n"), std::string::npos) << text;  // no per-frame records: no CPU figure

  FrameTimer fixed;
  fixed.NoteFrame(0, 0.6f);
  fixed.frames.push_back(0.5);
  fixed.NoteFrame(0, 0.6f);
  fixed.frames.push_back(0.016);
  std::ostringstream out2;
  ASSERT_TRUE(ReportBenchmark(cl, fixed, out2));
  EXPECT_NE(out2.str().find("quality Low, render scale 0.60 fixed,"), std::string::npos) << out2.str();
}

TEST(BenchmarkCommandLine, OptionsAndRefusals) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  };
  const Case cases[] = {
      {{"stuntbike", "--benchmark"}, true},
      {{"stuntbike", "--benchmark-csv", "/tmp/x.csv", "--target-fps", "120"}, true},
      {{"stuntbike", "--benchmark", "--fixed-scale"}, true},
      {{"stuntbike", "--benchmark", "--target-fps", "0"}, false},
      {{"stuntbike", "--benchmark", "--target-fps", "fast"}, false},
      {{"stuntbike", "--benchmark-csv"}, false},
      {{"stuntbike", "--benchmark", "--script", "x.txt"}, false},
      {{"stuntbike", "--frame-csv", "/tmp/f.csv", "--frame-split"}, true},
      {{"stuntbike", "--benchmark", "--frame-split"}, false},  // nothing to write the parts to
      {{"stuntbike", "--frame-csv"}, false},
  };
  for (const Case& c : cases) {
    CommandLine cl;
    std::string err = cl.Parse(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
    EXPECT_EQ(err.empty(), c.ok) << c.args.back() << ": " << err;
    if (c.ok) {
      EXPECT_TRUE(cl.benchmark);
    }
  }
  CommandLine cl;
  const char* args[] = {"stuntbike", "--benchmark-csv", "/tmp/x.csv", "--target-fps", "120"};
  ASSERT_EQ(cl.Parse(5, const_cast<char**>(args)), "");
  EXPECT_EQ(cl.benchmarkCsv, "/tmp/x.csv");
  EXPECT_EQ(cl.targetFps, 120.0);
}

// The per-frame trace: one row per frame, the load first, each with its scale and parts
// in frame order, and whether the parts were timed with the GPU's work finished.
TEST(BenchmarkFrameTrace, OneRowPerFrameWithScaleAndParts) {
  FrameRecord load;
  load.totalSeconds = 0.25;
  FrameRecord frame;
  frame.totalSeconds = 0.0125;
  frame.scale = 0.35f;
  const double parts[kFramePhases] = {0.001, 0.004, 0.002, 0.0015, 0.004};
  std::copy(std::begin(parts), std::end(parts), frame.phaseSeconds);
  frame.cpuSeconds = 0.02;
  const std::string csv = FrameCsv({load, frame}, true);
  EXPECT_EQ(csv,
            "frame,total_ms,scale,update_ms,scene_ms,upscale_ms,interface_ms,swap_ms,timing,cpu_ms\n"
            "0,250.000,1.00,0.000,0.000,0.000,0.000,0.000,finished,0.000\n"
            "1,12.500,0.35,1.000,4.000,2.000,1.500,4.000,finished,20.000\n");
  EXPECT_NE(FrameCsv({frame}, false).find(",recorded,20.000\n"), std::string::npos);
  EXPECT_EQ(FrameCsv({}, false),
            "frame,total_ms,scale,update_ms,scene_ms,upscale_ms,interface_ms,swap_ms,timing,cpu_ms\n");

  // With the renderer's counters taken, they follow as columns; a frame without them
  // (the load) gets -1 in each.
  FrameRecord counted = frame;
  counted.counted = true;
  counted.render.drawCalls = 120;
  counted.render.triangles = 12000;
  counted.render.shadowDrawCalls = 40;
  counted.render.shadowTriangles = 9000;
  counted.render.viewPixels = 921600;
  for (long long& f : counted.render.fragments) f = 1000;
  counted.render.fragments[engine::RenderStats::kParticlePass] = -1;
  const std::string withCounts = FrameCsv({load, counted}, true);
  EXPECT_NE(withCounts.find(",cpu_ms,draw_calls,triangles,shadow_draws,shadow_triangles,view_pixels,frag_shadow,"
                            "frag_opaque,frag_sky,frag_transparent,frag_particles,frag_interface\n"),
            std::string::npos);
  EXPECT_NE(withCounts.find("finished,0.000,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\n"), std::string::npos);
  EXPECT_NE(withCounts.find("finished,20.000,120,12000,40,9000,921600,1000,1000,1000,1000,-1,1000\n"),
            std::string::npos);

  // The timer keeps a record per marked frame, with the scale noted for it; a part
  // ended twice in one frame adds up, and the next frame starts from nothing.
  FrameTimer timer;
  timer.Begin();
  timer.NoteFrame(1, 1.0f);
  timer.Mark();
  timer.EndPhase(FramePhase::Interface);
  timer.EndPhase(FramePhase::Interface);
  timer.NoteFrame(1, 0.5f);
  timer.Mark();
  timer.Mark();
  ASSERT_EQ(timer.records.size(), 3u);
  EXPECT_EQ(timer.records.size(), timer.frames.size());
  EXPECT_EQ(timer.records[1].scale, 0.5f);
  EXPECT_EQ(timer.records[1].totalSeconds, timer.frames[1]);
  EXPECT_LE(timer.records[1].phaseSeconds[static_cast<int>(FramePhase::Interface)], timer.frames[1]);
  EXPECT_EQ(timer.records[2].scale, 1.0f);
  for (double p : timer.records[2].phaseSeconds) EXPECT_EQ(p, 0.0);
}

TEST(BenchmarkLevel, TheBusiestShippedLevel) {
  // level12 holds the most pieces and objects of the shipped set.
  EXPECT_EQ(BusiestLevel(game::content::LoadContent({})), 11);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(HeadlessAudio, MixesOnlyWhenToldWhereToPlay) {
  EXPECT_EQ(HeadlessAudio(false, nullptr, nullptr), AudioOutput::Device);
  EXPECT_EQ(HeadlessAudio(true, nullptr, nullptr), AudioOutput::None);
  EXPECT_EQ(HeadlessAudio(true, nullptr, "null"), AudioOutput::None);
  EXPECT_EQ(HeadlessAudio(true, "/tmp/wave.conf", nullptr), AudioOutput::Device);  // recording
  EXPECT_EQ(HeadlessAudio(true, nullptr, "pulse"), AudioOutput::Device);
}

}  // namespace
}  // namespace app
