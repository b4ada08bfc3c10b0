/*
 * Checks the volume side of mixing as plain arithmetic, with no device: decibels against linear
 * gain, named parameters that are clamped when set, and gains that multiply up a chain of parent
 * mixers. Setting a parameter only changes the mixer's own value; Gain then combines it with the
 * mixer's other parameters and its parents.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/log.h"

namespace {

using engine::AudioMixer;

struct GainCase {
  float decibels;
  float gain;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.decibels << " dB"; }

class DecibelTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(DecibelTest, ConvertsToLinearGain) {
  EXPECT_NEAR(AudioMixer::DecibelsToGain(GetParam().decibels), GetParam().gain, 1e-5);
}

// Gain is 10^(dB/20), so -6.0206 dB halves and -20 dB gives a tenth. At -80 dB the formula would
// still give 0.0001, but the floor makes it exactly 0, while -79.9 dB is still faintly audible.
INSTANTIATE_TEST_SUITE_P(Levels, DecibelTest,
                         ::testing::Values(GainCase{0.0f, 1.0f}, GainCase{-6.0206f, 0.5f}, GainCase{-20.0f, 0.1f},
                                           GainCase{6.0206f, 2.0f}, GainCase{-79.9f, 1.0116e-4f},
                                           GainCase{-80.0f, 0.0f}, GainCase{-200.0f, 0.0f}));

TEST(AudioMixer, GainToDecibelsInvertsAndFloorsAtSilence) {
  EXPECT_NEAR(AudioMixer::GainToDecibels(0.5f), -6.0206f, 1e-4);
  EXPECT_NEAR(AudioMixer::GainToDecibels(0.2f), -13.979f, 1e-3);
  EXPECT_EQ(AudioMixer::GainToDecibels(0.0f), AudioMixer::kSilentDecibels);
  // A negative gain has no logarithm, so it counts as silence, as zero does.
  EXPECT_EQ(AudioMixer::GainToDecibels(-1.0f), AudioMixer::kSilentDecibels);
}

TEST(AudioMixer, ExposedParametersReadBackClamped) {
  engine::log::SetQuiet(true);
  AudioMixer mixer("Music", {"MusicVol", "DuckVol", "MusicVol"});
  // The repeated name is dropped and the first order is kept.
  EXPECT_EQ(mixer.ExposedParameters(), (std::vector<std::string>{"MusicVol", "DuckVol"}));
  float db = 1.0f;
  ASSERT_TRUE(mixer.GetFloat("MusicVol", db));
  EXPECT_EQ(db, 0.0f) << "unset parameters start at 0 dB";

  struct Case {
    float set, read;
  } cases[] = {{-6.0206f, -6.0206f}, {-200.0f, -80.0f}, {35.0f, 20.0f}, {0.0f, 0.0f}};
  // Values are held between -80 and 20 dB, and reading gives the clamped value, not the one asked
  // for.
  for (const auto& c : cases) {
    ASSERT_TRUE(mixer.SetFloat("MusicVol", c.set));
    ASSERT_TRUE(mixer.GetFloat("MusicVol", db));
    EXPECT_EQ(db, c.read) << "set " << c.set;
  }
}

TEST(AudioMixer, UnknownOrNaNChangesNothing) {
  engine::log::SetQuiet(true);
  AudioMixer mixer("SFX", {"SFXVol"});
  mixer.SetFloat("SFXVol", -6.0f);
  EXPECT_FALSE(mixer.SetFloat("MusicVol", -20.0f));
  // NaN is refused rather than clamped, as it would spread into each gain computed from it.
  EXPECT_FALSE(mixer.SetFloat("SFXVol", std::nanf("")));
  float db = 0.0f;
  EXPECT_FALSE(mixer.GetFloat("MusicVol", db));
  ASSERT_TRUE(mixer.GetFloat("SFXVol", db));
  EXPECT_EQ(db, -6.0f);
  EXPECT_NEAR(mixer.Gain(), AudioMixer::DecibelsToGain(-6.0f), 1e-6);
}

TEST(AudioMixer, GainMultipliesOverParametersAndParents) {
  auto master = AudioMixer::Create("Master", {"MasterVol"});
  auto music = AudioMixer::Create("Music", {"MusicVol", "DuckVol"}, master);
  music->SetFloat("MusicVol", -6.0206f);
  music->SetFloat("DuckVol", -6.0206f);
  // Two halvings in one mixer give 0.5 x 0.5 = 0.25; the parent's halving then makes 0.125, and a
  // silent parent makes the product exactly 0.
  EXPECT_NEAR(music->LocalGain(), 0.25f, 1e-5);
  master->SetFloat("MasterVol", -6.0206f);
  EXPECT_NEAR(music->Gain(), 0.125f, 1e-5);
  master->SetFloat("MasterVol", -80.0f);
  EXPECT_EQ(music->Gain(), 0.0f);
}

TEST(AudioMixer, RejectsEmptyNames) {
  EXPECT_THROW(AudioMixer("", {"Vol"}), std::invalid_argument);
  EXPECT_THROW(AudioMixer("Music", {""}), std::invalid_argument);
}

}  // namespace
