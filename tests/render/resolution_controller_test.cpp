// The dynamic resolution controller on made-up frame times: a frame costs a fixed part
// plus a pixel part that grows with the scale squared, as a software rasteriser's does.
#include "engine/render/resolution_controller.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr double kTarget = 1.0 / 60.0;

struct Load {
  double fixedMs = 4.0;
  double pixelsMs = 30.0;  // at scale 1
  double FrameSeconds(float scale) const { return (fixedMs + pixelsMs * scale * scale) / 1000.0; }
};

// Feeds `frames` frames of `load` (with a small deterministic wobble when asked) and
// returns how many scale changes the last `tail` frames saw.
int Feed(ResolutionController& c, const Load& load, int frames, int tail, bool wobble = false) {
  int changesBefore = 0;
  for (int i = 0; i < frames; ++i) {
    if (i == frames - tail) changesBefore = c.changes();
    double t = load.FrameSeconds(c.scale());
    if (wobble) t *= 1.0 + 0.12 * std::sin(i * 1.7) + (i % 97 == 0 ? 2.0 : 0.0);  // jitter and spikes
    c.Update(t);
  }
  return c.changes() - changesBefore;
}

TEST(ResolutionControllerTest, SettlesUnderEachLoadWithinTheTargetAndStaysThere) {
  struct Case {
    double pixelsMs;
    bool wobble;
  };
  for (const Case k : {Case{8, false}, Case{20, false}, Case{30, false}, Case{45, false}, Case{30, true},
                       Case{45, true}}) {
    SCOPED_TRACE("pixels " + std::to_string(k.pixelsMs) + " ms" + (k.wobble ? ", wobbling" : ""));
    ResolutionController c;
    c.SetBounds(0.5f, 1.0f);
    const Load load{4.0, k.pixelsMs};
    EXPECT_EQ(Feed(c, load, 3000, 2000, k.wobble), 0) << "the scale still moves after settling";
    const float s = c.scale();
    EXPECT_GE(s, 0.5f);
    EXPECT_LE(s, 1.0f);
    if (s > 0.5f) {
      EXPECT_LT(load.FrameSeconds(s), kTarget * 0.85);
    }
    if (s < 1.0f) {
      // Not stuck low: the next step up would be predicted over the raise threshold.
      const double r = (s + 0.05) / s;
      EXPECT_GE(load.FrameSeconds(s) * r * r, kTarget * 0.75 * 0.9);
    }
  }
}

TEST(ResolutionControllerTest, DropsUnderLoadAndRecoversWithHeadroom) {
  ResolutionController c;
  c.SetBounds(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(c.scale(), 1.0f);
  Feed(c, {4.0, 30.0}, 20, 0);  // 34 ms frames: twice the target
  EXPECT_LT(c.scale(), 0.8f) << "a frame twice too slow drops more than a step";
  const float loaded = c.scale();
  EXPECT_LE(c.changes(), 2);

  // The load lightens: back up a step at a time, never past the top, never through a
  // frame over the target on the way.
  ResolutionController& r = c;
  const Load light{4.0, 8.0};
  float last = r.scale();
  for (int i = 0; i < 1500; ++i) {
    EXPECT_LT(light.FrameSeconds(r.scale()), kTarget);
    r.Update(light.FrameSeconds(r.scale()));
    EXPECT_LE(r.scale() - last, 0.05f + 1e-4f);
    EXPECT_GE(r.scale(), last) << "no drop while frames have room";
    last = r.scale();
  }
  EXPECT_FLOAT_EQ(r.scale(), 1.0f);
  EXPECT_GT(r.scale(), loaded);
}

TEST(ResolutionControllerTest, ALoneSlowFrameDoesNotDropARunOfBadlySlowOnesDoesAtOnce) {
  ResolutionController c;
  c.SetBounds(0.5f, 1.0f);
  for (int i = 0; i < 200; ++i) c.Update(i % 30 == 0 ? 0.2 : 0.010);  // a hitch each half second
  for (int i = 0; i < 200; ++i) c.Update(i % 30 < 2 ? 0.2 : 0.010);   // two in a row
  EXPECT_FLOAT_EQ(c.scale(), 1.0f);
  EXPECT_EQ(c.changes(), 0);

  ResolutionController start;  // the first frames of a view far too big
  start.SetBounds(0.35f, 1.0f);
  for (int i = 0; i < 3; ++i) start.Update(0.040);
  EXPECT_LT(start.scale(), 0.7f) << "three frames at 2.4 times the target are enough";

  // Three frames in a row decide by their median, as long as none of them had room.
  struct Run {
    std::vector<double> frames;
    bool drops;
  };
  const Run runs[] = {
      {{0.042, 0.024, 0.043}, true},   // full scale on two cores: one frame only a little slow
      {{0.030, 0.030, 0.030}, true},
      {{0.2, 0.2, 0.010}, false},      // two hitches, then a quick frame
      {{0.2, 0.010, 0.2}, false},
      {{0.018, 0.010, 0.010}, false},  // a lone slow frame
  };
  for (const Run& run : runs) {
    ResolutionController fresh;
    fresh.SetBounds(0.35f, 1.0f);
    for (double t : run.frames) fresh.Update(t);
    EXPECT_EQ(fresh.scale() < 1.0f, run.drops) << run.frames[0] << ", " << run.frames[1] << ", " << run.frames[2];
  }
}

// Frames of 10 ms with one of 17 ms now and then (another thread took the core): the
// median never sees them, the slow-frame count does, and a raise waits until even the
// slow ones would fit at the next step. Hitches far over the target count for neither.
TEST(ResolutionControllerTest, RecurringSlowFramesDropAStepAndHoldBackRaises) {
  struct Case {
    const char* what;
    int every;         // one frame in this many is the slow one
    double slowMs;     // its time at scale 1 (pixels scale with the scale squared)
    bool settlesLower;
  };
  const Case cases[] = {
      {"one 17 ms frame in ten", 10, 17.5, true},
      {"one 17 ms frame in forty", 40, 17.5, true},  // rare, yet 4 % of the time
      {"hitches of 200 ms", 10, 200.0, false},
      {"no slow frames", 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ResolutionController c;
    c.SetBounds(0.3f, 1.0f);
    int slowSeen = 0;
    for (int i = 0; i < 3000; ++i) {
      const double s2 = static_cast<double>(c.scale()) * c.scale();
      const bool spike = k.every > 0 && i % k.every == 0;
      // 10 ms at full scale: 4 ms fixed, 6 ms of pixels; the spike adds its excess on top.
      double t = (4.0 + 6.0 * s2) / 1000.0;
      if (spike) t = k.slowMs >= 100 ? k.slowMs / 1000.0 : t + (k.slowMs - 10.0) / 1000.0;
      if (i >= 2000 && t > kTarget && t < 2 * kTarget) ++slowSeen;
      c.Update(t);
    }
    if (k.settlesLower) {
      EXPECT_LT(c.scale(), 1.0f);
      EXPECT_EQ(slowSeen, 0) << "settled at " << c.scale() << " with slow frames still coming";
    } else {
      EXPECT_FLOAT_EQ(c.scale(), 1.0f);
    }
  }
}

// A view that gets heavier at once (the ride starts): two slow frames, then one drop to
// where the slowest is predicted back under the drop threshold, not a step at a time.
TEST(ResolutionControllerTest, AHeavierViewDropsInOneGo) {
  ResolutionController c;
  c.SetBounds(0.3f, 1.0f);
  const Load light{2.0, 20.0}, heavy{2.0, 40.0};  // twice the pixels: 1.3 times the target
  for (int i = 0; i < 400; ++i) c.Update(light.FrameSeconds(c.scale()));
  const float before = c.scale();
  const int changes = c.changes();
  ASSERT_GE(before, 0.6f);
  c.Update(heavy.FrameSeconds(before));
  c.Update(heavy.FrameSeconds(before));
  EXPECT_EQ(c.changes(), changes + 1);
  EXPECT_LT(c.scale(), before - 0.1f) << "more than two steps at once";
  EXPECT_LT(heavy.FrameSeconds(c.scale()), kTarget * 0.9);
}

TEST(ResolutionControllerTest, StaysInsideItsBounds) {
  ResolutionController c;
  c.SetBounds(0.6f, 0.9f);
  EXPECT_FLOAT_EQ(c.scale(), 0.9f);
  for (int i = 0; i < 300; ++i) c.Update(1.0);  // hopeless
  EXPECT_FLOAT_EQ(c.scale(), 0.6f);
  for (int i = 0; i < 600; ++i) c.Update(0.001);  // idle
  EXPECT_FLOAT_EQ(c.scale(), 0.9f);

  // Bad frame times are ignored; bad bounds end up inside 0.1..1.
  const int changes = c.changes();
  for (double t : {std::numeric_limits<double>::quiet_NaN(), -1.0, std::numeric_limits<double>::infinity()})
    for (int i = 0; i < 50; ++i) c.Update(t);
  EXPECT_EQ(c.changes(), changes);
  c.SetBounds(std::numeric_limits<float>::quiet_NaN(), 3.0f);
  EXPECT_FLOAT_EQ(c.maxScale(), 1.0f);
  EXPECT_FLOAT_EQ(c.minScale(), 1.0f);
  c.SetBounds(0.7f, 0.4f);  // upside down: the top wins
  EXPECT_FLOAT_EQ(c.minScale(), 0.4f);
  EXPECT_FLOAT_EQ(c.scale(), 0.4f);
}

TEST(ResolutionControllerTest, NewBoundsStartAtTheirTopAndTheSameBoundsChangeNothing) {
  ResolutionController c;
  c.SetBounds(0.5f, 1.0f);
  Feed(c, {4.0, 45.0}, 100, 0);
  const float low = c.scale();
  ASSERT_LT(low, 1.0f);
  c.SetBounds(0.5f, 1.0f);  // every frame sets them again
  EXPECT_FLOAT_EQ(c.scale(), low);
  c.SetBounds(0.4f, 0.6f);  // another quality step
  EXPECT_FLOAT_EQ(c.scale(), 0.6f);
}

}  // namespace
}  // namespace engine
