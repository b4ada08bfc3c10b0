#include "game/sound_library/sound_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"

namespace {

using game::BuildSoundClip;
using game::SoundClipNames;

struct Expected {
  double minSeconds, maxSeconds;
  bool loop;
};

Expected ExpectedFor(const std::string& name) {
  for (const char* music : {"bgClips[0]", "bgClips[1]", "bgClips[2]", "bgClips[3]"}) {
    if (name == music) return {8.0, 20.0, true};
  }
  if (name == "bgClips[4]" || name == "bgClips[5]" || name == "carRewardClip") return {1.5, 6.0, false};
  for (const char* loop : {"IdleEngine", "LowEngine", "HighEngine", "nitro", "tyreSkid", "streetRoll", "dirtRoll",
                           "siren[0]", "siren[1]"}) {
    if (name == loop) return {0.5, 2.0, true};
  }
  return {0.03, 3.0, false};
}

double SeamRatio(const engine::AudioClip& clip) {
  const std::size_t n = clip.Frames();
  double sum = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double d = clip.Sample(i, 0) - clip.Sample(i - 1, 0);
    sum += d * d;
  }
  return std::abs(clip.Sample(0, 0) - clip.Sample(n - 1, 0)) / std::sqrt(sum / static_cast<double>(n - 1));
}

class ClipTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ClipTest, IsWellFormed) {
  const std::string& name = GetParam();
  const Expected expected = ExpectedFor(name);
  auto clip = BuildSoundClip(name);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), name);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->SampleRate(), 44100);
  EXPECT_GE(clip->LengthSeconds(), expected.minSeconds);
  EXPECT_LE(clip->LengthSeconds(), expected.maxSeconds);
  EXPECT_EQ(game::IsLoopingClip(name), expected.loop);

  double peak = 0.0, sum = 0.0;
  for (float x : clip->FloatSamples()) {
    ASSERT_TRUE(std::isfinite(x));
    peak = std::max(peak, static_cast<double>(std::abs(x)));
    sum += x;
  }
  EXPECT_GE(peak, 0.4);
  EXPECT_LE(peak, 0.95);
  EXPECT_LT(std::abs(sum / static_cast<double>(clip->Frames())), 0.01) << "DC offset";

  if (expected.loop) {
    EXPECT_LT(SeamRatio(*clip), 4.0) << "the loop point clicks";
  } else {
    EXPECT_LT(std::abs(clip->Sample(0, 0)), 0.01) << "starts with a click";
    EXPECT_LT(std::abs(clip->Sample(clip->Frames() - 1, 0)), 0.01) << "ends with a click";
  }
}

INSTANTIATE_TEST_SUITE_P(Library, ClipTest, ::testing::ValuesIn(SoundClipNames()), [](const auto& p) {
  std::string id;
  for (char c : p.param) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
});

TEST(SoundLibrary, FillsEveryTableAndMatchesSingleBuilds) {
  const game::SoundLibrary lib = game::BuildSoundLibrary();
  EXPECT_EQ(lib.bgClips.size(), 6u);
  EXPECT_EQ(lib.sfxClips.size(), 5u);
  EXPECT_GE(lib.deathClips.size(), 2u);
  EXPECT_GE(lib.stuntVo.size(), 3u);
  EXPECT_EQ(lib.sirenClips.size(), 2u);
  for (const auto& music : lib.bgClips) EXPECT_TRUE(music->Compressed()) << music->Name();
  for (const std::string& name : SoundClipNames()) {
    auto clip = lib.Find(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->Name(), name);
    auto single = BuildSoundClip(name);
    ASSERT_EQ(clip->Frames(), single->Frames()) << name;
    if (clip->Compressed()) {
      // The music is stored compressed at 16 bits: it decodes to the single build.
      auto stream = engine::ClipStream::Open(clip);
      ASSERT_TRUE(stream) << name;
      std::vector<float> decoded(single->FloatSamples().size());
      ASSERT_EQ(stream->Read(decoded.data(), clip->Frames()), clip->Frames()) << name;
      float worst = 0.0f;
      for (std::size_t i = 0; i < decoded.size(); ++i)
        worst = std::max(worst, std::abs(decoded[i] - single->FloatSamples()[i]));
      EXPECT_LT(worst, 2.0f / 32768.0f) << name;
      EXPECT_EQ(stream->Read(decoded.data(), 16), 0u) << name;
      continue;
    }
    EXPECT_TRUE(std::equal(clip->FloatSamples().begin(), clip->FloatSamples().end(), single->FloatSamples().begin()))
        << name << " differs between builds";
  }
  for (const auto* field : {&lib.coinSpent, &lib.dailyReward, &lib.coinSound, &lib.carRewardClip, &lib.waterSound,
                            &lib.boost, &lib.boost2, &lib.victory, &lib.checkPoint, &lib.IdleEngine, &lib.LowEngine,
                            &lib.HighEngine, &lib.lowCrash, &lib.nitro, &lib.switchGear, &lib.tyreSkid,
                            &lib.streetRoll, &lib.dirtRoll}) {
    EXPECT_TRUE(*field);
  }
  EXPECT_EQ(lib.Find("nothing"), nullptr);
}

TEST(SoundLibrary, UnknownNameIsReportedAndGivesNothing) {
  engine::log::SetQuiet(true);
  EXPECT_EQ(BuildSoundClip("bgClips[9]"), nullptr);
  const auto tail = engine::log::Tail(1);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_NE(tail[0].find("'bgClips[9]'"), std::string::npos) << tail[0];
}

}  // namespace
