// Mixing is checked by rendering through OpenAL Soft's loopback device and
// measuring the samples; game-facing state is checked in every mode.
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "signal_measure.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioMixer;
using engine::AudioMode;
using engine::AudioSettings;
using engine::AudioSource;
using engine::AudioSystem;

// Every loopback system here runs at this rate, and Frames() converts with it, so sample positions
// in a render map straight to seconds: 0.25 s is 12000 frames.
constexpr int kRate = 48000;

// Starts at phase zero, and amplitude is the peak, not the RMS. The sample count is truncated to
// whole samples. Passing a rate other than kRate gives a clip that the mixer has to resample.
AudioClipPtr Sine(const std::string& name, double hz, double seconds, float amplitude = 0.5f, int rate = kRate) {
  std::vector<float> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return AudioClip::FromFloat(name, 1, rate, std::move(s));
}

// A constant level: sums of overlapping voices read directly off the output.
AudioClipPtr Level(const std::string& name, float value, double seconds) {
  // One channel at kRate, so 0.5 s becomes 24000 equal samples. A sine would average out to zero,
  // which is why the tests that use Mean() need these clips.
  return AudioClip::FromFloat(name, 1, kRate, std::vector<float>(static_cast<std::size_t>(seconds * kRate), value));
}

// Counts frames, not floats: a stereo buffer for 0.25 s holds 12000 frames but 24000 floats.
// Fractions of a frame are dropped.
std::size_t Frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Averages the left channel only, over the half-open frame range from..to. The range must not be
// empty, as the sum is divided by its length, and to must lie within the rendered buffer.
double Mean(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t f = from; f < to; ++f) sum += stereo[2 * f];
  return sum / static_cast<double>(to - from);
}

// Nothing sounds in real time here: a voice moves on by as much as the test renders, so positions
// and clip ends can be worked out by adding up the Render() calls. Each test gets its own system,
// with no voices left over from another.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetQuiet(true);
    audio = std::make_unique<AudioSystem>(AudioSettings{.mode = AudioMode::Loopback, .sampleRate = kRate});
    // The mode in use can differ from the one asked for, as the missing-device test further down
    // shows, so it is checked before any samples are measured.
    ASSERT_EQ(audio->Mode(), AudioMode::Loopback);
  }
  std::vector<float> Render(double seconds) { return audio->Render(Frames(seconds)); }
  // Measuring consumes time: each call renders a new stretch and moves every voice forward by it.
  // Two calls in a row therefore measure two successive windows, and the clip must be long enough
  // for both.
  double LeftRms(double seconds) {
    auto out = Render(seconds);
    return audio_test::Rms(out, 2, 0, 0, Frames(seconds));
  }

  std::unique_ptr<AudioSystem> audio;
};

// ---------------------------------------------------------------------------
// Levels: each change is made while the clip is already sounding.

struct LevelCase {
  const char* name;
  // Receives everything that can affect the level, so that a case changes just the parts it is
  // about. It runs once, between the reference measurement and the second one.
  std::function<void(AudioSystem&, AudioSource&, AudioMixer& master, AudioMixer& sfx)> change;
  // Relative to the level measured just before the change, so the panning gain of the voice
  // cancels out. Halving gives 20 * log10(0.5) = -6.0206.
  double expectedDb;  // -inf: silence
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure.
// Without it the raw bytes of the struct would be shown.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

// The decibel value of a zero level. Tests compare against it with == to pick a separate check,
// since a tolerance around infinity would mean nothing.
constexpr double kSilent = -std::numeric_limits<double>::infinity();

// Source and listener volumes are linear while mixer parameters are in decibels, and all of them
// multiply along the way to the output. The -80 case expects true silence rather than a gain of
// 0.0001: with a reference above 0.05 that gain would still leave more than 5e-6, over the 1e-6
// limit.
const LevelCase kLevelCases[] = {
    {"volume_half", [](auto&, auto& s, auto&, auto&) { s.SetVolume(0.5f); }, -6.0206},
    {"volume_quarter", [](auto&, auto& s, auto&, auto&) { s.SetVolume(0.25f); }, -12.0412},
    {"volume_zero", [](auto&, auto& s, auto&, auto&) { s.SetVolume(0.0f); }, kSilent},
    {"mixer_minus_6", [](auto&, auto&, auto&, auto& m) { m.SetFloat("SFXVol", -6.0206f); }, -6.0206},
    {"mixer_minus_20", [](auto&, auto&, auto&, auto& m) { m.SetFloat("SFXVol", -20.0f); }, -20.0},
    {"mixer_plus_6", [](auto&, auto&, auto&, auto& m) { m.SetFloat("SFXVol", 6.0206f); }, 6.0206},
    {"mixer_floor_silences", [](auto&, auto&, auto&, auto& m) { m.SetFloat("SFXVol", -80.0f); }, kSilent},
    {"parent_mixer", [](auto&, auto&, auto& master, auto&) { master.SetFloat("MasterVol", -6.0206f); }, -6.0206},
    {"parent_and_child",
     [](auto&, auto&, auto& master, auto& m) {
       // Decibels of parent and child add up: -6.0206 twice is -12.0412, a quarter of the level.
       master.SetFloat("MasterVol", -6.0206f);
       m.SetFloat("SFXVol", -6.0206f);
     },
     -12.0412},
    {"volume_and_mixer",
     [](auto&, auto& s, auto&, auto& m) {
       // A linear 0.5 and a mixer gain of about 0.5 multiply to 0.25, the same -12.0412 dB as two
       // mixers give.
       s.SetVolume(0.5f);
       m.SetFloat("SFXVol", -6.0206f);
     },
     -12.0412},
    {"listener_half", [](auto& a, auto&, auto&, auto&) { a.SetListenerVolume(0.5f); }, -6.0206},
    {"listener_zero_silences", [](auto& a, auto&, auto&, auto&) { a.SetListenerVolume(0.0f); }, kSilent},
    {"mute_silences", [](auto&, auto& s, auto&, auto&) { s.SetMute(true); }, kSilent},
    {"mute_then_unmute",
     [](auto&, auto& s, auto&, auto&) {
       // Nothing is rendered between the two calls, so the pair must leave the level where it was,
       // at 0 dB.
       s.SetMute(true);
       s.SetMute(false);
     },
     0.0},
};

// The bool in the parameter picks the way the clip is played: true for PlayOneShot, false for
// SetClip and Play. Each level case runs both ways, because a change has to reach one-shot voices
// as well as the source's own clip.
class LevelTest : public Loopback, public ::testing::WithParamInterface<std::tuple<LevelCase, bool>> {};

// Measures the same voice before and after the change and checks the ratio, so the result does not
// depend on the absolute output level.
TEST_P(LevelTest, ChangeScalesVoiceAlreadySounding) {
  const auto& [c, oneShot] = GetParam();
  auto master = AudioMixer::Create("Master", {"MasterVol"});
  // The source is routed to this child only. A change to MasterVol must reach it through the
  // parent link.
  auto sfx = AudioMixer::Create("SFX", {"SFXVol"}, master);
  auto source = audio->CreateSource("sfx");
  source->SetOutputMixer(sfx);
  // The 0.4 peak leaves room for the +6 dB case, which doubles it to 0.8 without passing full
  // scale. Two seconds outlast the 0.47 s rendered in all, so the voice cannot end during the
  // test.
  auto clip = Sine("tone", 1000.0, 2.0, 0.4f);
  if (oneShot) {
    source->PlayOneShot(clip);
  } else {
    source->SetClip(clip);
    source->Play();
  }
  // Dropped, so that the start of the voice does not count in the reference.
  Render(0.05);
  const double reference = LeftRms(0.2);
  // Without this a source that never sounded would pass every silence case.
  ASSERT_GT(reference, 0.05);

  c.change(*audio, *source, *master, *sfx);
  Render(0.02);  // OpenAL ramps gain changes over a few milliseconds
  const double level = LeftRms(0.2);

  // Holds for the silent cases too: a voice at zero level goes on playing and is not stopped.
  EXPECT_TRUE(source->IsPlaying());
  if (c.expectedDb == kSilent) {
    EXPECT_LT(level, 1e-6);
  } else {
    // 0.05 dB is a little under 0.6 % in amplitude.
    EXPECT_NEAR(audio_test::Decibels(level, reference), c.expectedDb, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelTest, ::testing::Combine(::testing::ValuesIn(kLevelCases), ::testing::Bool()),
                         [](const auto& p) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs them to be unique, hence names such as mixer_minus_6 and
                           // the suffix for the way of playing.
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) ? "_oneshot" : "_clip");
                         });

TEST_F(Loopback, OneShotVolumeScaleScalesItsVoice) {
  auto source = audio->CreateSource("sfx");
  auto clip = Sine("tone", 1000.0, 0.5);
  source->PlayOneShot(clip, 1.0f);
  const double full = LeftRms(0.3);
  // The first voice still has 0.2 s left of its 0.5 s. Left running, it would add to the second
  // measurement.
  source->Stop();
  source->PlayOneShot(clip, 0.5f);
  const double half = LeftRms(0.3);
  EXPECT_NEAR(audio_test::Decibels(half, full), -6.0206, 0.05);
}

// ---------------------------------------------------------------------------
// Pitch

class PitchTest : public Loopback, public ::testing::WithParamInterface<float> {};

// Sets the pitch after Play(), then counts zero crossings over half a second of output. Pitch must
// scale the frequency in proportion: 500 Hz at 1.5 is expected at 750 Hz.
TEST_P(PitchTest, ScalesMeasuredFrequency) {
  const float pitch = GetParam();
  auto source = audio->CreateSource("engine");
  // If the clip's own rate were ignored, the tone would come out at 500 * 48000 / 44100, about 544
  // Hz, far outside the tolerance even at pitch 1.
  source->SetClip(Sine("tone", 500.0, 1.0, 0.5f, 44100));  // resampled to 48 kHz
  // At pitch 3 the one-second clip lasts only a third of a second, less than the 0.55 s rendered
  // below, so it has to repeat.
  source->SetLoop(true);
  source->Play();
  source->SetPitch(pitch);  // on the running voice
  Render(0.05);
  auto out = Render(0.5);
  // The tolerance is 0.2 % of the expected frequency, for example 1000 Hz plus or minus 2 Hz at
  // pitch 2.
  EXPECT_NEAR(audio_test::ZeroCrossingHz(out, 2, 0, kRate), 500.0 * pitch, 500.0 * pitch * 0.002);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PitchTest, ::testing::Values(0.5f, 1.0f, 1.5f, 2.0f, 3.0f));

TEST_F(Loopback, PitchIsClampedToItsRange) {
  auto source = audio->CreateSource("s");
  source->SetPitch(100.0f);
  EXPECT_EQ(source->Pitch(), AudioSource::kMaxPitch);
  source->SetPitch(-1.0f);
  EXPECT_EQ(source->Pitch(), AudioSource::kMinPitch);
  // NaN compares false with everything, so an ordinary clamp can hand it through unchanged. The
  // rule is that it ends up at the minimum.
  source->SetPitch(std::nanf(""));
  EXPECT_EQ(source->Pitch(), AudioSource::kMinPitch);
}

// ---------------------------------------------------------------------------
// Clip formats

struct FormatCase {
  const char* name;
  // A function rather than a finished clip, so the samples are built inside the test that needs
  // them and not when the table is initialised.
  std::function<AudioClipPtr()> make;
  // For the stereo cases kSilent does not mean that the left side is silent. It tells the test to
  // compare against the absolute level of the wave instead of the mono reference.
  double leftDb;  // relative to a mono float clip of the same wave
  // When false, the right side must match the left, which holds for a centred mono clip and for a
  // stereo clip with the wave in both channels.
  bool rightSilent;
};

// Fills an interleaved buffer that starts out as zeros. With two channels and rightToo false the
// right channel stays silent; with one channel rightToo has no effect.
std::vector<float> SineSamples(double seconds, float amplitude, int channels, bool rightToo) {
  const std::size_t frames = Frames(seconds);
  std::vector<float> s(frames * static_cast<std::size_t>(channels), 0.0f);
  for (std::size_t f = 0; f < frames; ++f) {
    float v = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(f) / kRate));
    // The first channel of frame f: index f for mono, 2 * f for stereo.
    s[f * static_cast<std::size_t>(channels)] = v;
    if (channels == 2 && rightToo) s[f * 2 + 1] = v;
  }
  return s;
}

// Scales by 32767 and rounds, so 1.0 becomes 32767 and 0.5 becomes 16384. There is no clamping:
// input must stay within -1..1 to fit the type.
std::vector<std::int16_t> ToInt16(const std::vector<float>& s) {
  std::vector<std::int16_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(s[i] * 32767.0f));
  return out;
}

// A centred mono source reaches each side at a panning gain below 1; a stereo
// clip plays its channels unchanged.
const FormatCase kFormatCases[] = {
    {"int16_mono", [] { return AudioClip::FromInt16("c", 1, kRate, ToInt16(SineSamples(1.0, 0.5f, 1, false))); }, 0.0,
     false},
    {"float_stereo_left_only", [] { return AudioClip::FromFloat("c", 2, kRate, SineSamples(1.0, 0.5f, 2, false)); },
     kSilent, true},
    {"int16_stereo_both", [] { return AudioClip::FromInt16("c", 2, kRate, ToInt16(SineSamples(1.0, 0.5f, 2, true))); },
     kSilent, false},
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTest : public Loopback, public ::testing::WithParamInterface<FormatCase> {};

// Plays a mono float clip first as the reference, then the clip under test on the same source, and
// measures both output sides of the second.
TEST_P(FormatTest, PlaysAtExpectedLevel) {
  auto source = audio->CreateSource("s");
  source->SetClip(AudioClip::FromFloat("ref", 1, kRate, SineSamples(1.0, 0.5f, 1, false)));
  source->Play();
  Render(0.05);
  const double reference = LeftRms(0.2);

  // Setting a different clip stops the reference, so only the new clip is in the next render.
  source->SetClip(GetParam().make());
  source->Play();
  Render(0.05);
  auto out = Render(0.2);
  const double left = audio_test::Rms(out, 2, 0, 0, Frames(0.2));
  const double right = audio_test::Rms(out, 2, 1, 0, Frames(0.2));
  if (GetParam().leftDb == kSilent) {
    // The RMS of a sine is its peak divided by the square root of two: 0.5 gives about 0.354. No
    // panning gain is applied to it.
    EXPECT_NEAR(left, 0.5 / std::sqrt(2.0), 0.002) << "stereo passes unchanged";
  } else {
    EXPECT_NEAR(audio_test::Decibels(left, reference), GetParam().leftDb, 0.05);
  }
  if (GetParam().rightSilent) {
    EXPECT_LT(right, 1e-6);
  } else {
    EXPECT_NEAR(right, left, 0.002);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Voices

TEST_F(Loopback, OneShotsOverlapAndSum) {
  // Over the three renders clip a sounds from 0 to 0.3 s and clip b from 0.1 to 0.4 s. The first
  // render has a alone, the second has both, and the third holds the end of each.
  auto source = audio->CreateSource("sfx");
  auto a = Level("a", 0.2f, 0.3);
  auto b = Level("b", 0.3f, 0.3);
  source->PlayOneShot(a);
  auto first = Render(0.1);
  source->PlayOneShot(b);
  EXPECT_EQ(source->SoundingClips(), (std::vector<std::string>{"a", "b"}));
  auto both = Render(0.15);
  auto after = Render(0.2);  // from 0.25 s: a ends at 0.3 s, b at 0.4 s

  // The first 100 frames, about 2 ms, are left out to keep the voice's start out of the average.
  // Dividing by the clip's own level of 0.2 leaves the gain, which the checks below use to turn
  // expected sums into output levels.
  const double unit = Mean(first, 100, Frames(0.1)) / 0.2;  // panning gain of a centred voice
  ASSERT_GT(unit, 0.3);
  EXPECT_NEAR(Mean(both, 100, Frames(0.15)), 0.5 * unit, 1e-4) << "both voices sound and add";
  // This render begins at 0.25 s, so the window covers 0.31 to 0.39 s: a has ended and b still has
  // a little to go.
  EXPECT_NEAR(Mean(after, Frames(0.06), Frames(0.14)), 0.3 * unit, 1e-4) << "b outlives a";
  // Here the window is 0.41 to 0.45 s, after b's end as well.
  EXPECT_NEAR(Mean(after, Frames(0.16), Frames(0.2)), 0.0, 1e-6);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Loopback, SameClipTwiceGivesTwoVoices) {
  auto source = audio->CreateSource("sfx");
  auto a = Level("a", 0.2f, 0.5);
  source->PlayOneShot(a);
  auto one = Render(0.1);
  source->PlayOneShot(a);
  auto two = Render(0.1);
  EXPECT_EQ(source->SoundingClips(), (std::vector<std::string>{"a", "a"}));
  EXPECT_NEAR(Mean(two, 100, Frames(0.1)), 2.0 * Mean(one, 100, Frames(0.1)), 1e-4);
}

TEST_F(Loopback, StopCutsClipAndOneShots) {
  auto source = audio->CreateSource("sfx");
  source->SetClip(Sine("music", 300.0, 1.0));
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot(Sine("fx1", 700.0, 1.0));
  source->PlayOneShot(Sine("fx2", 900.0, 1.0));
  Render(0.1);
  // The looping clip and the two one-shots. Only with all three sounding does the silence after
  // Stop() prove anything.
  ASSERT_EQ(source->SoundingClips().size(), 3u);

  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->Voices().empty());
  // Leaves the cut itself out of the measurement, as gain changes are ramped and not instant.
  Render(0.01);
  EXPECT_LT(LeftRms(0.1), 1e-6);
  // No time passes in this update, so the one-shot count has to reach zero because of Stop() and
  // not because the clips ran out.
  audio->Update(0.0f);
  EXPECT_EQ(audio->Stats().oneShotVoices, 0);
}

TEST_F(Loopback, MuteKeepsPlayingAndTimeRunning) {
  auto source = audio->CreateSource("bg");
  source->SetClip(Sine("music", 300.0, 1.0));
  source->Play();
  Render(0.2);
  source->SetMute(true);
  Render(0.01);
  EXPECT_LT(LeftRms(0.2), 1e-6);
  EXPECT_TRUE(source->IsPlaying());
  // 0.2 s heard plus 0.01 s and 0.2 s muted: the position counts muted time too.
  EXPECT_NEAR(source->Time(), 0.41, 0.01);
  source->SetMute(false);
  Render(0.01);
  EXPECT_GT(LeftRms(0.1), 0.1);
}

struct LoopCase {
  bool loop;
  // What IsPlaying() must say after 0.33 s of a 0.1 s clip.
  bool playingAfter;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << (c.loop ? "looping" : "once"); }

class LoopTest : public Loopback, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, ClipEndsOrRepeatsPastItsLength) {
  auto source = audio->CreateSource("engine");
  source->SetClip(Sine("idle", 400.0, 0.1));
  source->SetLoop(GetParam().loop);
  source->Play();
  Render(0.33);
  EXPECT_EQ(source->IsPlaying(), GetParam().playingAfter);
  const double tail = LeftRms(0.05);  // 0.33 .. 0.38 s
  if (GetParam().loop) {
    EXPECT_GT(tail, 0.1);
    EXPECT_NEAR(source->Time(), 0.08, 0.01);  // 0.38 s into a 0.1 s loop
  } else {
    EXPECT_LT(tail, 1e-6);
    // An ended clip reports exactly zero, not the position where it stopped.
    EXPECT_EQ(source->Time(), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopTest, ::testing::Values(LoopCase{true, true}, LoopCase{false, false}),
                         [](const auto& p) { return std::string(p.param.loop ? "looping" : "once"); });

TEST_F(Loopback, PlayRestartsOwnClipOnly) {
  std::vector<std::string> started;
  // The name is copied into a string, so the list does not depend on the event after the callback
  // returns.
  audio->AddClipStartListener([&](const engine::ClipStartEvent& e) { started.emplace_back(e.clip); });
  auto source = audio->CreateSource("bg");
  source->SetClip(Sine("music", 300.0, 2.0));
  source->Play();
  source->PlayOneShot(Sine("fx", 700.0, 2.0));
  Render(0.3);
  source->Play();
  // 0.3 s had been played by then, so a Play() that merely carried on would show about 0.3 here.
  EXPECT_LT(source->Time(), 0.01);
  EXPECT_EQ(source->SoundingClips(), (std::vector<std::string>{"music", "fx"}));
  // The restart is announced again for music but not for fx, whose voice was left alone.
  EXPECT_EQ(started, (std::vector<std::string>{"music", "fx", "music"}));
}

TEST_F(Loopback, ChangingClipStopsTheOldOne) {
  auto source = audio->CreateSource("bg");
  auto a = Sine("a", 300.0, 2.0);
  source->SetClip(a);
  source->Play();
  Render(0.1);
  source->SetClip(a);  // the same clip: goes on
  EXPECT_TRUE(source->IsClipPlaying());
  // A different clip ends the old one but does not start by itself; that takes another Play().
  source->SetClip(Sine("b", 300.0, 2.0));
  EXPECT_FALSE(source->IsClipPlaying());
  EXPECT_EQ(source->Clip()->Name(), "b");
}

TEST_F(Loopback, FinishedOneShotsAreRecycled) {
  auto source = audio->CreateSource("sfx");
  // Made once and shared by all the plays, which is why a single buffer must be enough at the end.
  auto blip = Sine("blip", 1000.0, 0.005);
  int mostVoices = 0;
  for (int i = 0; i < 1000; ++i) {
    source->PlayOneShot(blip);
    // Twice the length of the blip, so it has ended before the update that follows. Each turn
    // should find the previous voice free again, and the count stays at two or below instead of
    // growing towards 1000.
    Render(0.01);
    audio->Update(0.01f);
    mostVoices = std::max(mostVoices, audio->Stats().deviceVoices);
  }
  EXPECT_EQ(audio->Stats().oneShotVoices, 0);
  EXPECT_LE(mostVoices, 2);
  EXPECT_EQ(audio->Stats().buffers, 1);
}

TEST_F(Loopback, ClipsNobodyHoldsLeaveTheDevice) {
  auto source = audio->CreateSource("sfx");
  for (int i = 0; i < 50; ++i) {
    // The test keeps no pointer to the clip, so each turn brings a new one that only the audio
    // side can still hold. Its buffer has to go once the blip is over, or 50 would pile up.
    source->PlayOneShot(Sine("blip" + std::to_string(i), 1000.0, 0.005));
    Render(0.01);
    audio->Update(0.01f);
  }
  EXPECT_LE(audio->Stats().buffers, 1);
}

TEST(AudioVoices, BeyondTheVoiceLimitTheOldestOneShotsAreCut) {
  engine::log::SetQuiet(true);
  // The music takes one of the four voices, leaving three for one-shots. Of fx0 to fx9 only the
  // newest three remain.
  AudioSystem audio({.mode = AudioMode::Loopback, .sampleRate = kRate, .maxVoices = 4});
  auto music = audio.CreateSource("bg");
  music->SetClip(Sine("music", 300.0, 5.0));
  music->Play();
  auto sfx = audio.CreateSource("sfx");
  // Nothing is rendered and each clip is 5 s long, so none ends on its own: the missing ones were
  // cut by the limit.
  for (int i = 0; i < 10; ++i) sfx->PlayOneShot(Sine("fx" + std::to_string(i), 500.0, 5.0));
  EXPECT_EQ(audio.Stats().deviceVoices, 4);
  EXPECT_EQ(sfx->SoundingClips(), (std::vector<std::string>{"fx7", "fx8", "fx9"}));
  EXPECT_TRUE(music->IsClipPlaying()) << "a source's own clip is never cut for a one-shot";
}

TEST_F(Loopback, ListenersSeeEveryClipStart) {
  struct Seen {
    std::string source, clip;
    bool oneShot;
  };
  std::vector<Seen> seen;
  int id = audio->AddClipStartListener(
      [&](const engine::ClipStartEvent& e) { seen.push_back({std::string(e.source), std::string(e.clip), e.oneShot}); });
  auto bg = audio->CreateSource("bgSource");
  auto sfx = audio->CreateSource("sfxSource");
  bg->SetClip(Sine("menu", 300.0, 1.0));
  bg->Play();
  sfx->PlayOneShot(Sine("click", 900.0, 0.1));
  // The start of "late" comes after this and must not be recorded, so two entries are expected
  // rather than three.
  audio->RemoveClipStartListener(id);
  sfx->PlayOneShot(Sine("late", 900.0, 0.1));

  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].source, "bgSource");
  EXPECT_EQ(seen[0].clip, "menu");
  EXPECT_FALSE(seen[0].oneShot);
  EXPECT_EQ(seen[1].source, "sfxSource");
  EXPECT_EQ(seen[1].clip, "click");
  EXPECT_TRUE(seen[1].oneShot);
}

TEST_F(Loopback, DebugDumpNamesSoundingClips) {
  auto bg = audio->CreateSource("bgSource");
  bg->SetClip(Sine("menu", 300.0, 1.0));
  bg->SetLoop(true);
  bg->Play();
  bg->SetOutputMixer(AudioMixer::Create("Music", {"MusicVol"}));
  auto sfx = audio->CreateSource("sfxSource");
  Render(0.1);
  const std::string dump = audio->DebugDump();
  EXPECT_NE(dump.find("'bgSource'"), std::string::npos) << dump;
  EXPECT_NE(dump.find("mixer Music"), std::string::npos) << dump;
  EXPECT_NE(dump.find("loop 'menu' 0.10/1.00 s"), std::string::npos) << dump;
  // A source that has never played is still listed, with its settings.
  EXPECT_NE(dump.find("'sfxSource' volume 1.00 pitch 1.00: silent"), std::string::npos) << dump;
}

TEST(AudioSystems, TwoLoopbackSystemsMixIndependently) {
  engine::log::SetQuiet(true);
  AudioSystem a({.mode = AudioMode::Loopback, .sampleRate = kRate});
  AudioSystem b({.mode = AudioMode::Loopback, .sampleRate = kRate});
  auto sa = a.CreateSource("a");
  auto sb = b.CreateSource("b");
  sa->SetClip(Sine("loud", 1000.0, 1.0, 0.5f));
  sb->SetClip(Sine("soft", 1000.0, 1.0, 0.25f));
  sa->Play();
  sb->Play();
  // Applies to the second system only. Its level becomes 0.25 * 0.5 = 0.125 against 0.5 in the
  // first, a quarter, which is -12.04 dB. Any sharing of gain or voices between the two would move
  // the ratio.
  sb->SetVolume(0.5f);
  auto outA = a.Render(Frames(0.2));
  auto outB = b.Render(Frames(0.2));
  EXPECT_NEAR(audio_test::Decibels(audio_test::Rms(outB, 2, 0, 100, Frames(0.2)),
                                   audio_test::Rms(outA, 2, 0, 100, Frames(0.2))),
              -12.04, 0.05);
}

// ---------------------------------------------------------------------------
// Behaviour the game relies on, whatever the output: no OpenAL at all, and a
// loopback device that Update() keeps in step with game time.

}  // namespace

namespace engine {
// Argument-dependent lookup searches the namespace of AudioMode, so this has to stand in engine
// and not in the unnamed namespace around the tests.
void PrintTo(AudioMode mode, std::ostream* os) { *os << ToString(mode); }
}  // namespace engine

namespace {

// Runs the same expectations with no output and with a loopback device. Here time moves through
// Update() alone, so a clip must end or wrap at the same moment whether or not anything is mixed.
class ClockedModes : public ::testing::TestWithParam<AudioMode> {
 protected:
  void SetUp() override {
    engine::log::SetQuiet(true);
    audio = std::make_unique<AudioSystem>(AudioSettings{.mode = GetParam(), .sampleRate = kRate, .renderOnUpdate = true});
    ASSERT_EQ(audio->Mode(), GetParam());
    source = audio->CreateSource("s");
  }
  // Splits the time into equal updates, as game frames would: Advance(0.9, 9) makes nine updates
  // of 0.1 s. Both the clock and the clean-up of ended voices depend on these calls.
  void Advance(double seconds, int steps) {
    for (int i = 0; i < steps; ++i) audio->Update(static_cast<float>(seconds / steps));
  }
  std::unique_ptr<AudioSystem> audio;
  std::shared_ptr<AudioSource> source;
};

TEST_P(ClockedModes, ClipEndsAfterItsLength) {
  source->SetClip(Sine("c", 440.0, 1.0));
  source->Play();
  Advance(0.9, 9);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.9, 0.01);
  // Brings the total to 1.1 s, past the one-second clip.
  Advance(0.2, 2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_P(ClockedModes, HigherPitchEndsSooner) {
  source->SetClip(Sine("c", 440.0, 1.0));
  // At double speed the one-second clip lasts 0.5 s, so it must still play at 0.4 s and be over at
  // 0.6 s.
  source->SetPitch(2.0f);
  source->Play();
  Advance(0.4, 4);
  EXPECT_TRUE(source->IsPlaying());
  Advance(0.2, 2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_P(ClockedModes, LoopKeepsGoing) {
  source->SetClip(Sine("c", 440.0, 1.0));
  source->SetLoop(true);
  source->Play();
  Advance(2.5, 25);
  EXPECT_TRUE(source->IsPlaying());
  // 2.5 s into a one-second loop is halfway through its third pass.
  EXPECT_NEAR(source->Time(), 0.5, 0.01);
}

// Clip a covers 0 to 0.5 s and b covers 0.2 to 0.7 s. The checks fall at 0.2, 0.6 and 0.8 s, when
// two, one and none of them sound.
TEST_P(ClockedModes, OneShotsOverlapThenAreRecycled) {
  source->PlayOneShot(Sine("a", 440.0, 0.5));
  Advance(0.2, 2);
  source->PlayOneShot(Sine("b", 440.0, 0.5));
  EXPECT_EQ(source->SoundingClips(), (std::vector<std::string>{"a", "b"}));
  Advance(0.4, 4);
  EXPECT_EQ(source->SoundingClips(), (std::vector<std::string>{"b"}));
  Advance(0.2, 2);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(audio->Stats().oneShotVoices, 0);
}

TEST_P(ClockedModes, StopCutsEverything) {
  source->SetClip(Sine("c", 440.0, 1.0));
  source->Play();
  source->PlayOneShot(Sine("a", 440.0, 0.5));
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->Voices().empty());
}

TEST_P(ClockedModes, SettingsAndMuteKeepState) {
  source->SetClip(Sine("c", 440.0, 1.0));
  source->SetVolume(0.6f);
  source->SetMute(true);
  // Muting and a silent listener must not write over the source's own volume, nor hold up its
  // clock. The values read back below are the ones that were set.
  audio->SetListenerVolume(0.0f);
  source->Play();
  Advance(0.5, 5);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5, 0.01);
  EXPECT_FLOAT_EQ(source->Volume(), 0.6f);
  EXPECT_TRUE(source->Mute());
  EXPECT_FLOAT_EQ(audio->ListenerVolume(), 0.0f);
}

TEST_P(ClockedModes, ClipStartsAreReported) {
  int starts = 0;
  audio->AddClipStartListener([&](const engine::ClipStartEvent&) { ++starts; });
  source->SetClip(Sine("c", 440.0, 1.0));
  source->Play();
  source->PlayOneShot(Sine("a", 440.0, 0.5));
  // No update runs before this check, so the listener has to be called during Play() and
  // PlayOneShot() themselves.
  EXPECT_EQ(starts, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClockedModes, ::testing::Values(AudioMode::None, AudioMode::Loopback),
                         [](const auto& p) { return std::string(engine::ToString(p.param)); });

TEST(AudioNone, RenderGivesSilenceAndAdvancesTime) {
  AudioSystem audio({.mode = AudioMode::None});
  auto source = audio.CreateSource("s");
  source->SetClip(Sine("c", 440.0, 1.0));
  source->Play();
  auto out = audio.Render(Frames(0.25));
  // Two floats a frame, the same layout as a real mix, so callers need no special case for a
  // system without output.
  EXPECT_EQ(out.size(), 2 * Frames(0.25));
  EXPECT_EQ(audio_test::Peak(out), 0.0);
  // No sample rate was given to this system, so reading 12000 frames as 0.25 s rests on its
  // default rate being equal to kRate.
  EXPECT_NEAR(source->Time(), 0.25, 1e-6);
}

TEST(AudioNone, PlayWithoutClipDoesNothing) {
  AudioSystem audio({.mode = AudioMode::None});
  auto source = audio.CreateSource("s");
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_FALSE(source->IsPlaying());
}

// The source is held by a shared pointer and stays usable after its system is destroyed: it keeps
// the state and position it had, and later calls must work without a device behind them.
TEST(AudioLifetime, SourcesOutliveTheSystem) {
  engine::log::SetQuiet(true);
  std::shared_ptr<AudioSource> source;
  {
    AudioSystem audio({.mode = AudioMode::Loopback, .sampleRate = kRate});
    source = audio.CreateSource("s");
    source->SetClip(Sine("c", 440.0, 1.0));
    source->SetLoop(true);
    source->Play();
    audio.Render(Frames(0.3));
  }
  // The position stays at the 0.3 s rendered before the system went away.
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.3, 0.01);
  source->SetVolume(0.5f);
  source->PlayOneShot(Sine("a", 440.0, 0.1));
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

// ---------------------------------------------------------------------------
// Device mode (ctest runs these with ALSOFT_DRIVERS=null: a silent real-time device).

bool NullDriver() {
  // The pointer is checked before the string is built, because the variable may be unset and a
  // string cannot be made from null. Only the exact value counts, not a list that contains it.
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  return drivers && std::string(drivers) == "null";
}

TEST(AudioDevice, OpensTheNullDevice) {
  // Skipped elsewhere, as the default settings could open a real sound device.
  if (!NullDriver()) GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
  engine::log::SetQuiet(true);
  AudioSystem audio;
  EXPECT_EQ(audio.Mode(), AudioMode::Device);
  // The device may choose its own rate, so only a positive one is asked for.
  EXPECT_GT(audio.SampleRate(), 0);
  auto source = audio.CreateSource("s");
  source->SetClip(Sine("c", 440.0, 1.0));
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
}

TEST(AudioDevice, MissingDeviceFallsBackWithOneLogLine) {
  if (!NullDriver()) GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
  engine::log::SetQuiet(true);
  std::vector<std::string> lines;
  // Each line arrives as a view and is stored as a string of its own, so it can be read after the
  // callback.
  int id = engine::log::AddListener([&](engine::log::Level, std::string_view line) { lines.emplace_back(line); });
  AudioSystem audio({.mode = AudioMode::Device, .deviceName = "no such device"});
  // Ends the recording once the constructor is done, so the count below covers the opening only.
  // The listener refers to a local vector and must not stay registered after the test.
  engine::log::RemoveListener(id);
  EXPECT_EQ(audio.Mode(), AudioMode::Loopback);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "no sound device: playing silently");  // the reason goes to the log file

  // Update() keeps the fallback in step with game time.
  auto source = audio.CreateSource("s");
  source->SetClip(Sine("c", 440.0, 0.1));
  source->Play();
  // 0.2 s in all, twice the clip's length.
  for (int i = 0; i < 4; ++i) audio.Update(0.05f);
  EXPECT_FALSE(source->IsPlaying());
}

}  // namespace

// ---------------------------------------------------------------------------
// Compressed clips stream through small buffers

namespace {

// A compressed clip sounds like the clip it was made from, for longer than the stream's
// buffers hold, loops on without a gap, follows pitch changes, and a clip that does not
// loop ends on time.
TEST_F(Loopback, ACompressedClipStreamsLikeTheOriginal) {
  AudioClipPtr tone = Sine("tone", 440.0, 2.0, 0.5f, 44100);
  AudioClipPtr packed = AudioClip::Compress(*tone);
  ASSERT_TRUE(packed);
  EXPECT_TRUE(packed->Compressed());
  // The packed clip carries only encoded bytes. Code that needs samples cannot read them from it
  // directly.
  EXPECT_TRUE(packed->FloatSamples().empty());
  EXPECT_EQ(packed->Frames(), tone->Frames());
  EXPECT_LT(packed->EncodedBytes().size(), tone->FloatSamples().size_bytes() / 2);

  auto plain = audio->CreateSource("plain");
  plain->SetClip(tone);
  plain->SetLoop(true);
  plain->Play();
  Render(0.05);
  // Measured from the uncompressed clip through the same mixer, so panning and resampling affect
  // both sides of the comparison alike.
  const double reference = audio_test::Rms(Render(1.5), 2, 0, 0, Frames(1.5));
  // Both clips play the same tone, and the first would otherwise add to the level of the second.
  plain->Stop();

  auto music = audio->CreateSource("music");
  music->SetClip(packed);
  music->SetLoop(true);
  music->Play();
  Render(0.05);
  for (int second = 0; second < 5; ++second) {  // well past the clip's end and the buffers' 0.75 s
    // Longer than the buffers hold, so the stream has to be refilled while rendering; the update
    // at the end of each turn would come too late.
    auto out = Render(1.0);
    EXPECT_NEAR(audio_test::Rms(out, 2, 0, 0, Frames(1.0)), reference, reference * 0.02) << "second " << second;
    EXPECT_NEAR(audio_test::ZeroCrossingHz(out, 2, 0, kRate), 440.0, 1.0) << "second " << second;
    audio->Update(0.0f);
  }
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_GE(music->Time(), 0.0);
  // About 5 s have been played, so the position must wrap at the clip's length and not follow the
  // total.
  EXPECT_LT(music->Time(), 2.0);
  music->SetPitch(1.5f);
  Render(0.05);
  // 440 Hz at pitch 1.5 is 660 Hz.
  EXPECT_NEAR(audio_test::ZeroCrossingHz(Render(0.5), 2, 0, kRate), 660.0, 2.0);

  music->SetPitch(1.0f);
  music->SetLoop(false);
  music->Play();  // from the start, once
  // Just short of the two-second clip. The next 0.3 s take it to 2.2 s, where it must have ended.
  Render(1.9);
  audio->Update(0.0f);
  EXPECT_TRUE(music->IsPlaying());
  Render(0.3);
  audio->Update(0.0f);
  EXPECT_FALSE(music->IsPlaying());
  // Stopped before anything is rendered, so a stream that has only just been set up must be cut as
  // well.
  music->Play();
  music->Stop();
  EXPECT_FALSE(music->IsPlaying());
}

TEST(AudioNone, ACompressedClipKeepsItsLengthWithoutADevice) {
  engine::log::SetQuiet(true);
  AudioSystem audio(AudioSettings{.mode = AudioMode::None});
  auto source = audio.CreateSource("music");
  source->SetClip(AudioClip::Compress(*Sine("tone", 300.0, 1.0)));
  source->Play();
  // 0.9 s lies within the one-second clip, and the 0.2 s after it end it. The length has to come
  // from the compressed clip itself, since nothing is mixed.
  audio.Update(0.9f);
  EXPECT_TRUE(source->IsPlaying());
  audio.Update(0.2f);
  EXPECT_FALSE(source->IsPlaying());
}

// Without a device a clip kept as its length only times like the whole clip: the own
// clip ends or wraps at its length, a one-shot sounds to its end, and a pending clip
// that lands as a length starts then, its time counting from there.
struct LengthOnlyCase {
  const char* name;
  // With pending set, the source is given a clip that has no content yet and receives its length
  // only after half a second of waiting.
  bool oneShot, loop, pending;
  double after;          // seconds played
  bool playing;          // still sounding then
  double time;           // and its position (own clip)
};

void PrintTo(const LengthOnlyCase& c, std::ostream* os) { *os << c.name; }

class LengthOnlyClip : public ::testing::TestWithParam<LengthOnlyCase> {};

TEST_P(LengthOnlyClip, PlaysAsIfHeard) {
  const LengthOnlyCase& c = GetParam();
  AudioSystem audio(AudioSettings{.mode = AudioMode::None});
  auto source = audio.CreateSource("s");
  // Keeps the length of the tone but none of its samples.
  const AudioClipPtr bare = AudioClip::LengthOf(*Sine("tone", 440.0, 1.0));
  // The pending clip has the same name as the finished one, so the check by name below works for
  // either.
  const AudioClipPtr clip = c.pending ? AudioClip::Pending("tone") : bare;
  if (c.oneShot) {
    source->PlayOneShot(clip);
  } else {
    source->SetClip(clip);
    source->SetLoop(c.loop);
    source->Play();
  }
  if (c.pending) {
    // This wait must not count: the position stays at zero, and in the 0.9 s pending case the
    // result is 0.9, not 1.4.
    audio.Update(0.5f);
    EXPECT_TRUE(source->IsPlaying()) << "a request waiting for its clip counts as playing";
    EXPECT_EQ(source->Time(), 0.0);
    clip->Land(bare);
    audio.Update(0.0f);  // starts it
  }
  // Rounded because a product such as 0.9 * 60 may fall just below the whole number, and
  // truncation would then lose a step. It gives 54 updates here.
  const int steps = static_cast<int>(std::lround(c.after * 60.0));
  for (int i = 0; i < steps; ++i) audio.Update(1.0f / 60.0f);
  EXPECT_EQ(source->IsPlaying(), c.playing);
  // Time() is the position of the source's own clip, so a one-shot is checked by its name among
  // the sounding clips instead, and the time in its case is not used.
  if (!c.oneShot) {
    EXPECT_NEAR(source->Time(), c.time, 0.02);
  } else if (c.playing) {
    EXPECT_EQ(source->SoundingClips(), std::vector<std::string>{"tone"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LengthOnlyClip,
    ::testing::Values(LengthOnlyCase{"clip_midway", false, false, false, 0.9, true, 0.9},
                      LengthOnlyCase{"clip_past_its_end", false, false, false, 1.1, false, 0.0},
                      LengthOnlyCase{"loop_wraps", false, true, false, 2.5, true, 0.5},
                      LengthOnlyCase{"one_shot_before_its_end", true, false, false, 0.95, true, 0.0},
                      LengthOnlyCase{"one_shot_past_its_end", true, false, false, 1.05, false, 0.0},
                      LengthOnlyCase{"pending_counts_from_landing", false, false, true, 0.9, true, 0.9},
                      LengthOnlyCase{"pending_one_shot_ends", true, false, true, 1.05, false, 0.0}),
    [](const auto& p) { return std::string(p.param.name); });

// On a real mixer a clip without samples has nothing to sound: it is refused with a line
// naming it, and the source goes on with what it holds.
TEST_F(Loopback, AClipWithoutSamplesIsRefusedByName) {
  const auto tone = Sine("tone", 440.0, 1.0);
  auto source = audio->CreateSource("s");
  source->SetClip(tone);
  source->Play();
  // Refused on a source that is already playing, which shows that the refusal neither adds a voice
  // nor disturbs the one there.
  source->PlayOneShot(AudioClip::LengthOf(*Sine("bare", 440.0, 1.0)));
  EXPECT_EQ(source->SoundingClips(), std::vector<std::string>{"tone"});
  // The newest line is read back from the log's tail, which works although the fixture has set the
  // log to quiet.
  EXPECT_NE(engine::log::Tail(1).at(0).find("'bare' holds only its length"), std::string::npos)
      << engine::log::Tail(1).at(0);
  EXPECT_GT(audio_test::Peak(Render(0.1)), 0.2) << "the own clip is heard";
}

}  // namespace
