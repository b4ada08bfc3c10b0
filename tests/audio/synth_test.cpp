/*
 * Checks the synthesizer by measuring the signals it makes rather than by listening to them. Pitch
 * comes from zero crossings, level from RMS and loop quality from the jump at the seam; where the
 * result can be worked out by hand, samples are compared directly. Waves, sweeps, filters and note
 * names run as tables of cases, the rest as single tests. Times are given in seconds and turned
 * into sample positions with the signal's rate.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "signal_measure.h"

namespace {

namespace sy = engine::synth;
using sy::Signal;

// Signals written out by hand use this rate, so that they agree with those made by functions
// called without one.
constexpr int kRate = sy::kDefaultRate;

// Pitch between two times in seconds. The range must lie inside the signal, as the span is cut
// without a check. Fewer than two upward crossings give 0, so the window has to hold a few
// periods: 0.05 s at 200 Hz holds about ten.
double Hz(const Signal& s, double from, double to) {
  const auto a = static_cast<std::size_t>(from * s.rate);
  const auto b = static_cast<std::size_t>(to * s.rate);
  std::span<const float> part(s.samples.data() + a, b - a);
  return audio_test::ZeroCrossingHz(part, 1, 0, s.rate);
}

// Unlike Hz, this tolerates an end beyond the signal, because Rms clamps it; an empty range gives
// 0.
double RmsBetween(const Signal& s, double from, double to) {
  return audio_test::Rms(s.samples, 1, 0, static_cast<std::size_t>(from * s.rate), static_cast<std::size_t>(to * s.rate));
}

class WaveTest : public ::testing::TestWithParam<sy::Wave> {};

TEST_P(WaveTest, ToneHasItsFrequencyAndUnitPeak) {
  Signal s = sy::Tone({.wave = GetParam(), .fromHz = 440.0}, 1.0);
  EXPECT_EQ(s.Size(), static_cast<std::size_t>(kRate));
  // Over a full second the crossings span more than 400 periods, so the error at the two ends
  // hardly counts.
  EXPECT_NEAR(Hz(s, 0.0, 1.0), 440.0, 0.5);
  EXPECT_NEAR(sy::Peak(s), 1.0, 0.15);  // band-limited edges overshoot a little
}

INSTANTIATE_TEST_SUITE_P(Waves, WaveTest,
                         ::testing::Values(sy::Wave::Sine, sy::Wave::Square, sy::Wave::Saw, sy::Wave::Triangle));

// A pulse between -1 and 1 that is high an eighth of the time averages 2 * 0.125 - 1 = -0.75.
// Passing needs that mean removed and the result scaled back to a peak of 1. At 441 Hz one second
// holds whole cycles, so no part cycle adds to the mean.
TEST(Synth, NarrowPulseHasNoDcAndUnitPeak) {
  for (double duty : {0.125, 0.25, 0.75}) {
    Signal s = sy::Tone({.wave = sy::Wave::Square, .fromHz = 441.0, .duty = duty}, 1.0);
    double sum = 0.0;
    for (float x : s.samples) sum += x;
    EXPECT_NEAR(sum / static_cast<double>(s.Size()), 0.0, 0.005) << duty;
    EXPECT_NEAR(sy::Peak(s), 1.0, 0.15) << duty;
  }
}

// middleHz is the pitch at half time. From 200 to 800 Hz an exponential sweep passes the geometric
// mean, sqrt(200 * 800) = 400, and a linear one the arithmetic mean, 500.
struct SweepCase {
  sy::Sweep sweep;
  double middleHz;
};

// Found by GoogleTest through the argument's namespace, so it has to stay beside the type.
// Failures then show a word instead of raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << (c.sweep == sy::Sweep::Exponential ? "exponential" : "linear");
}

class SweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTest, FrequencyMovesFromStartToEnd) {
  Signal s = sy::Tone({.fromHz = 200.0, .toHz = 800.0, .sweep = GetParam().sweep}, 2.0);
  // The pitch already moves within the window. The linear sweep climbs 300 Hz a second, so it goes
  // from 200 to 215 Hz here and averages 207.5, just inside the 8 Hz allowed.
  EXPECT_NEAR(Hz(s, 0.0, 0.05), 200.0, 200.0 * 0.04);
  EXPECT_NEAR(Hz(s, 0.975, 1.025), GetParam().middleHz, GetParam().middleHz * 0.02);
  EXPECT_NEAR(Hz(s, 1.95, 2.0), 800.0, 800.0 * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SweepTest,
                         ::testing::Values(SweepCase{sy::Sweep::Exponential, 400.0}, SweepCase{sy::Sweep::Linear, 500.0}),
                         [](const auto& p) {
                           return std::string(p.param.sweep == sy::Sweep::Exponential ? "exponential" : "linear");
                         });

// The points are placed by fraction of the length, not in seconds: 0.5 of 2 s puts the 600 Hz peak
// at 1 s, in the middle of the second window.
TEST(Synth, GlidePassesThroughItsPoints) {
  Signal s = sy::Glide({.wave = sy::Wave::Saw}, {{0.0, 300.0}, {0.5, 600.0}, {1.0, 300.0}}, 2.0);
  EXPECT_NEAR(Hz(s, 0.0, 0.04), 300.0, 12.0);
  EXPECT_NEAR(Hz(s, 0.98, 1.02), 600.0, 12.0);
  EXPECT_NEAR(Hz(s, 1.96, 2.0), 300.0, 12.0);
}

// The limits are for the output level relative to the input, in decibels, with the filter set at
// 1000 Hz.
struct FilterCase {
  const char* name;
  sy::FilterType type;
  double toneHz;
  double minDb, maxDb;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, PassesOrCutsByFrequency) {
  const auto& c = GetParam();
  Signal in = sy::Tone({.fromHz = c.toneHz}, 0.5);
  Signal out = sy::Filter(in, c.type, 1000.0, 0.0, c.type == sy::FilterType::BandPass ? 1.0 : 0.7071);
  // The first 0.1 s is left out on both sides, so the filter's response to the sudden start does
  // not count.
  const double db = audio_test::Decibels(RmsBetween(out, 0.1, 0.5), RmsBetween(in, 0.1, 0.5));
  EXPECT_GE(db, c.minDb);
  EXPECT_LE(db, c.maxDb);
}

// The cut cases sit a factor of ten from 1000 Hz. Low-pass and high-pass must lose about 40 dB
// there, the band-pass about 20, each with 2 dB to spare. At the cutoff itself a Q of 0.7071 gives
// 20 log10(0.7071), about -3 dB.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    ::testing::Values(FilterCase{"lowpass_passes_low", sy::FilterType::LowPass, 100.0, -0.2, 0.2},
                      FilterCase{"lowpass_cuts_high", sy::FilterType::LowPass, 10000.0, -100.0, -38.0},
                      FilterCase{"highpass_cuts_low", sy::FilterType::HighPass, 100.0, -100.0, -38.0},
                      FilterCase{"highpass_passes_high", sy::FilterType::HighPass, 10000.0, -0.2, 0.2},
                      FilterCase{"bandpass_passes_centre", sy::FilterType::BandPass, 1000.0, -0.2, 0.2},
                      FilterCase{"bandpass_cuts_below", sy::FilterType::BandPass, 100.0, -100.0, -18.0},
                      FilterCase{"bandpass_cuts_above", sy::FilterType::BandPass, 10000.0, -100.0, -18.0},
                      FilterCase{"lowpass_at_cutoff", sy::FilterType::LowPass, 1000.0, -3.3, -2.7}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Synth, EnvelopeFollowsAttackDecaySustainRelease) {
  // With an input of ones, the output samples are the envelope itself.
  Signal ones{kRate, std::vector<float>(kRate, 1.0f)};
  Signal s = sy::Envelope(ones, {.attack = 0.1, .decay = 0.1, .sustain = 0.5, .release = 0.2}, 0.5);
  // The note is held for 0.5 s and then released for 0.2 s, so the one-second input is cut to 0.7
  // s.
  ASSERT_EQ(s.Size(), static_cast<std::size_t>(std::llround(0.7 * kRate)));
  auto at = [&](double t) { return s.samples[static_cast<std::size_t>(t * kRate)]; };
  EXPECT_NEAR(at(0.05), 0.5, 0.01);   // half way up
  EXPECT_NEAR(at(0.1), 1.0, 0.01);    // peak
  EXPECT_NEAR(at(0.15), 0.75, 0.01);  // half way down to sustain
  EXPECT_NEAR(at(0.4), 0.5, 0.01);    // sustain
  EXPECT_NEAR(at(0.6), 0.25, 0.01);   // half way through the release
  EXPECT_NEAR(s.samples.back(), 0.0, 0.01);
}

// With a half-life of 0.25 s the level is 0.5 after a quarter of a second and 0.25 after half a
// second.
TEST(Synth, DecayHalvesEveryHalfLife) {
  Signal s = sy::Decay(Signal{kRate, std::vector<float>(kRate, 1.0f)}, 0.25);
  EXPECT_NEAR(s.samples[kRate / 4], 0.5, 1e-3);
  EXPECT_NEAR(s.samples[kRate / 2], 0.25, 1e-3);
}

// A single click shows each repeat on its own: the first comes back at the mix level of 0.4, and
// the feedback of 0.5 halves each one after it to 0.2 and 0.1.
TEST(Synth, EchoRepeatsWithFeedback) {
  Signal click = sy::Silence(0.01);
  click.samples[0] = 1.0f;
  Signal s = sy::Echo(click, 0.1, 0.5, 0.4);
  const std::size_t d = kRate / 10;
  EXPECT_FLOAT_EQ(s.samples[0], 1.0f);
  EXPECT_FLOAT_EQ(s.samples[d], 0.4f);
  EXPECT_FLOAT_EQ(s.samples[2 * d], 0.2f);
  EXPECT_FLOAT_EQ(s.samples[3 * d], 0.1f);
  // 60 dB is a factor of 1000 and 0.5 to the tenth is 1/1024, so it takes ten repeats of 0.1 s.
  EXPECT_GE(s.Seconds(), 1.0) << "the tail runs until the repeats are 60 dB down";
}

TEST(Synth, ReverbAddsATail) {
  Signal s = sy::Reverb(sy::Tone({}, 0.2), 0.5, 0.3);
  EXPECT_GT(s.Seconds(), 1.0);
  // The tone stops at 0.2 s, so what is measured here is tail alone.
  EXPECT_GT(RmsBetween(s, 0.25, 0.5), 0.01);
}

// Equal seeds must give equal samples, since recorded sounds can only be reproduced that way; the
// level check rules out a generator that returns silence.
TEST(Synth, NoiseIsRepeatablePerSeed) {
  for (auto color : {sy::NoiseColor::White, sy::NoiseColor::Pink, sy::NoiseColor::Brown}) {
    Signal a = sy::Noise(0.1, 5, color);
    EXPECT_EQ(a.samples, sy::Noise(0.1, 5, color).samples);
    EXPECT_NE(a.samples, sy::Noise(0.1, 6, color).samples);
    EXPECT_LE(sy::Peak(a), 1.0);
    EXPECT_GT(sy::Rms(a), 0.05);
  }
}

TEST(Synth, MixIntoGrowsAndAdds) {
  Signal dst{kRate, {1.0f, 1.0f}};
  Signal src{kRate, {0.5f, 0.5f, 0.5f}};
  // Starts one frame in with a gain of 2, so each 0.5 adds 1. The second sample becomes 2, and the
  // target grows from two to four samples.
  sy::MixInto(dst, src, 1.0 / kRate, 2.0);
  EXPECT_EQ(dst.samples, (std::vector<float>{1.0f, 2.0f, 1.0f, 1.0f}));
  EXPECT_EQ(sy::Concat({dst, src}).Size(), 7u);
}

// A seam is a jump between the last and first sample far larger than the usual
// step between neighbours.
double SeamRatio(const Signal& loop) {
  double sum = 0.0;
  for (std::size_t i = 1; i < loop.Size(); ++i) {
    const double d = loop.samples[i] - loop.samples[i - 1];
    sum += d * d;
  }
  // N samples have N - 1 steps between them, so the loop needs at least two, and they must not all
  // be equal.
  const double typical = std::sqrt(sum / static_cast<double>(loop.Size() - 1));
  return std::abs(loop.samples.front() - loop.samples.back()) / typical;
}

TEST(Synth, FoldLoopWrapsTailsOntoTheStart) {
  Signal s{kRate, {1, 2, 3, 4, 5, 6, 7}};
  // Sample i is added to position i modulo 3. The tail is longer than the loop and wraps twice, so
  // the seventh sample lands on the first position again.
  Signal loop = sy::FoldLoop(s, 3.0 / kRate);
  EXPECT_EQ(loop.samples, (std::vector<float>{1 + 4 + 7, 2 + 5, 3 + 6}));
}

TEST(Synth, CircularMatchesTheSteadyStateOfARepeatedLoop) {
  Signal loop = sy::Noise(0.25, 9);
  auto effect = [](Signal x) { return sy::LowPass(std::move(x), 400.0, 2.0); };
  Signal circular = sy::Circular(loop, effect);
  ASSERT_EQ(circular.Size(), loop.Size());
  // Four copies in a row: by the fourth, the filter has settled and no longer feels the silent
  // start. The comparison below therefore begins at 3 * Size.
  Signal thrice = sy::Concat({loop, loop, loop, loop});
  Signal steady = effect(thrice);
  for (std::size_t i = 0; i < loop.Size(); i += 97) {
    ASSERT_NEAR(circular.samples[i], steady.samples[3 * loop.Size() + i], 1e-4) << i;
  }
  EXPECT_LT(SeamRatio(circular), 4.0);
}

// The per-sample stages give exactly what their whole-signal functions give, so a loop
// run through them in place is the same loop, bit for bit, as Circular makes it.
TEST(Synth, StagesInPlaceMatchTheirWholeSignalFunctionsExactly) {
  const Signal loop = sy::Mix({sy::Noise(0.3, 17), sy::Tone({.wave = sy::Wave::Saw, .fromHz = 220.0}, 0.3)});
  const Signal reverb = sy::Circular(loop, [](Signal x) { return sy::LowPass(sy::Reverb(std::move(x), 0.4, 0.3), 5000.0); });
  // The stages run in the order given, reverb and then low-pass, matching the nested calls above.
  const Signal inPlace = sy::CircularInPlace(loop, sy::ReverbStage(0.4, 0.3, kRate),
                                             sy::FilterStage(sy::FilterType::LowPass, 5000.0, 0.7071, kRate));
  EXPECT_EQ(inPlace.samples, reverb.samples);
  const Signal high = sy::Circular(loop, [](Signal x) { return sy::HighPass(std::move(x), 300.0, 2.0); });
  EXPECT_EQ(sy::CircularInPlace(loop, sy::FilterStage(sy::FilterType::HighPass, 300.0, 2.0, kRate)).samples, high.samples);

  // A stage over a plain signal, with the tail the reverb adds.
  Signal once = loop;
  sy::ReverbStage room(0.7, 0.25, kRate);
  // The added zeros let the reverb ring out. The stage carries its state from sample to sample, so
  // the signal goes through it once and in order.
  once.samples.resize(loop.Size() + room.TailFrames(), 0.0f);
  for (float& x : once.samples) x = room(x);
  EXPECT_EQ(once.samples, sy::Reverb(loop, 0.7, 0.25).samples);
}

// At 437.3 Hz one second ends 0.3 of a cycle in, which leaves a clear jump; the first check makes
// sure there is a seam to remove. The fade overlaps the two ends, so the loop is shorter by its
// 0.05 s.
TEST(Synth, CrossfadeLoopRemovesTheSeam) {
  Signal tone = sy::Tone({.fromHz = 437.3}, 1.0);  // not a whole number of cycles
  EXPECT_GT(SeamRatio(tone), 10.0);
  Signal loop = sy::CrossfadeLoop(tone, 0.05);
  EXPECT_EQ(loop.Size(), tone.Size() - static_cast<std::size_t>(0.05 * kRate));
  EXPECT_LT(SeamRatio(loop), 2.0);
}

// A number of -1 means that the name must be refused.
struct NoteCase {
  const char* name;
  int number;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class NoteNameTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteNameTest, ParsesToMidiNumber) { EXPECT_EQ(sy::NoteNumber(GetParam().name), GetParam().number); }

// Letter case does not matter, and a b after the letter is a flat: "bb3" is 58 but "b3" is 59.
// Names without an octave, with two octave digits or with a letter past G are refused.
INSTANTIATE_TEST_SUITE_P(Names, NoteNameTest,
                         ::testing::Values(NoteCase{"C4", 60}, NoteCase{"a4", 69}, NoteCase{"C#4", 61},
                                           NoteCase{"Bb3", 58}, NoteCase{"b3", 59}, NoteCase{"bb3", 58},
                                           NoteCase{"E0", 16}, NoteCase{"H4", -1}, NoteCase{"C", -1},
                                           NoteCase{"C10", -1}, NoteCase{"C#", -1}, NoteCase{"-", -1}));

// Note 69 is 440 Hz and twelve notes up doubles it, so 81 is 880. Note 60 lies nine below: 440 *
// 2^(-9/12) = 261.626.
TEST(Synth, MidiToHzIsEqualTempered) {
  EXPECT_DOUBLE_EQ(sy::MidiToHz(69), 440.0);
  EXPECT_NEAR(sy::MidiToHz(60), 261.626, 1e-3);
  EXPECT_DOUBLE_EQ(sy::MidiToHz(81), 880.0);
}

TEST(Synth, PatternNotesHoldAndRest) {
  // Steps last 0.1 s from 1.0 s on, and notes are raised by 12. A "-" lengthens the note before
  // it, a "." is a rest, and "|" takes no time. So e4 is step 3: it starts at 1.3 s as note 64 +
  // 12 = 76.
  auto notes = sy::ParsePattern("c4 - . e4 | g4 - -", 0.1, 1.0, 12, 0.5);
  ASSERT_EQ(notes.size(), 3u);
  const struct {
    double start, length;
    int midi;
  } expected[] = {{1.0, 0.2, 72}, {1.3, 0.1, 76}, {1.4, 0.3, 79}};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_NEAR(notes[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(notes[i].length, expected[i].length, 1e-9);
    EXPECT_EQ(notes[i].midi, expected[i].midi);
    EXPECT_EQ(notes[i].velocity, 0.5);
  }
  EXPECT_EQ(sy::PatternSteps("c4 - . e4 | g4 - -"), 7u);
}

TEST(Synth, PatternRejectsUnknownTokens) {
  try {
    sy::ParsePattern("c4 - x4 .", 0.1);
    // Reached only if nothing was thrown. The message counts steps from 0, so x4, the third token,
    // is step 2.
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("step 2: 'x4'"), std::string::npos) << e.what();
  }
}

TEST(Synth, SequencePlacesNotesAtTheirTimes) {
  std::vector<sy::Note> notes = {{0.0, 0.1, 69, 1.0}, {0.5, 0.1, 81, 0.5}};
  // A plain sine with the velocity as its gain, so pitch and level can be read back from the mix.
  auto beep = [](double hz, double seconds, double velocity, int rate) {
    return sy::Gain(sy::Tone({.fromHz = hz}, seconds, rate), velocity);
  };
  Signal s = sy::Sequence(notes, beep, 1.0);
  EXPECT_EQ(s.Size(), static_cast<std::size_t>(kRate));
  EXPECT_NEAR(Hz(s, 0.0, 0.1), 440.0, 5.0);
  EXPECT_NEAR(Hz(s, 0.5, 0.6), 880.0, 10.0);
  EXPECT_LT(RmsBetween(s, 0.15, 0.45), 1e-6);
  // The RMS of a sine is its peak over the square root of 2, here about 0.354 for a velocity of
  // 0.5.
  EXPECT_NEAR(RmsBetween(s, 0.5, 0.6), 0.5 / std::sqrt(2.0), 0.01);
}

// Values beyond full scale are clamped to 1 or -1, not wrapped. In stereo the shorter side is
// filled with zeros, so the left channel is silent in frame 1.
TEST(Synth, ClipsAreClampedAndNamed) {
  auto clip = sy::ToClip(Signal{kRate, {2.0f, -3.0f, 0.5f}}, "loud");
  EXPECT_EQ(clip->Name(), "loud");
  EXPECT_EQ(clip->Sample(0, 0), 1.0f);
  EXPECT_EQ(clip->Sample(1, 0), -1.0f);
  EXPECT_EQ(clip->Sample(2, 0), 0.5f);
  auto stereo = sy::ToStereoClip(Signal{kRate, {0.1f}}, Signal{kRate, {0.2f, 0.3f}}, "wide");
  EXPECT_EQ(stereo->Channels(), 2);
  EXPECT_EQ(stereo->Frames(), 2u);
  EXPECT_EQ(stereo->Sample(1, 0), 0.0f);
  EXPECT_EQ(stereo->Sample(1, 1), 0.3f);
}

}  // namespace
