/*
 * Checks how audio clips are built, measured, written, read, compressed and reduced to a bare
 * length, with no audio device involved. Clips come from raw samples, from WAV files or from
 * packed bytes, and the tests compare their shape, frame count and samples at each step. Bad raw
 * shapes throw std::invalid_argument, while loading, saving and decoding report failure through
 * their return value and an error text. Tests that need files work in a folder of their own, made
 * and removed by the TempDir fixture.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

using engine::AudioClip;
using engine::SampleFormat;
namespace fs = std::filesystem;

// The samples field counts single values over all channels, not frames.
struct ShapeCase {
  const char* name;
  int channels;
  int rate;
  std::size_t samples;
};

// GoogleTest finds this by argument lookup and prints the case name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BadShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BadShapeTest, IsRejectedNamingTheProblem) {
  const auto& c = GetParam();
  try {
    AudioClip::FromFloat("clip", c.channels, c.rate, std::vector<float>(c.samples));
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    // Only std::invalid_argument is caught, so another exception type also fails the test. The
    // message must hold the clip's name in quotes, so that a bad clip can be found among many.
    EXPECT_NE(std::string(e.what()).find("'clip'"), std::string::npos) << e.what();
  }
}

// Each case breaks one rule: three_channels has 6 samples, which is two whole frames, so only the
// channel count can be at fault, while partial_frame has 3 samples over 2 channels, one and a half
// frames.
INSTANTIATE_TEST_SUITE_P(Shapes, BadShapeTest,
                         ::testing::Values(ShapeCase{"no_channels", 0, 48000, 4}, ShapeCase{"three_channels", 3, 48000, 6},
                                           ShapeCase{"rate_too_low", 1, 500, 4},
                                           ShapeCase{"rate_too_high", 1, 400000, 4},
                                           ShapeCase{"partial_frame", 2, 48000, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AudioClip, LengthCountsFrames) {
  // 44100 values over 2 channels are 22050 frames, and at 44100 frames a second that is 0.5 s.
  // Counting values instead of frames would give 1 s.
  auto clip = AudioClip::FromInt16("c", 2, 44100, std::vector<std::int16_t>(2 * 22050));
  EXPECT_EQ(clip->Frames(), 22050u);
  EXPECT_DOUBLE_EQ(clip->LengthSeconds(), 0.5);
  // The two clips share a name, so an Id tells clips apart where names cannot.
  EXPECT_NE(clip->Id(), AudioClip::FromInt16("c", 2, 44100, {0, 0})->Id());
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetQuiet(true);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold '/'
    // Built from suite and test name so that tests running at the same time in separate processes
    // do not use each other's files.
    dir = fs::temp_directory_path() / ("audio_clip_test_" + name);
    // Clears what an interrupted earlier run may have left, since TearDown did not run then.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

struct RoundTripCase {
  const char* name;
  // A function rather than a finished clip, so the clip is built when the test runs and not while
  // the cases are being registered.
  std::function<std::shared_ptr<AudioClip>()> make;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public TempDir, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, SaveThenLoadKeepsEverySample) {
  auto clip = GetParam().make();
  const fs::path path = dir / "clip.wav";
  std::string error;
  ASSERT_TRUE(clip->SaveWav(path, &error)) << error;
  auto back = AudioClip::Load(path, {}, &error);
  ASSERT_TRUE(back) << error;
  // No name was passed to Load, so the clip takes the file's name without its extension.
  EXPECT_EQ(back->Name(), "clip");
  EXPECT_EQ(back->Format(), clip->Format());
  EXPECT_EQ(back->Channels(), clip->Channels());
  EXPECT_EQ(back->SampleRate(), clip->SampleRate());
  // Has to stop the test on a mismatch, because the loop below reads both clips with the same
  // frame numbers.
  ASSERT_EQ(back->Frames(), clip->Frames());
  for (std::size_t f = 0; f < clip->Frames(); ++f) {
    // Exact equality, for floats as well: saving must keep the sample format and not round through
    // another one. The 16-bit case includes both ends of the range, -32768 and 32767.
    for (int ch = 0; ch < clip->Channels(); ++ch) ASSERT_EQ(back->Sample(f, ch), clip->Sample(f, ch));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripTest,
    ::testing::Values(RoundTripCase{"float_mono",
                                    [] { return AudioClip::FromFloat("a", 1, 22050, {0.0f, 0.25f, -0.5f, 0.999f}); }},
                      RoundTripCase{"int16_stereo",
                                    [] { return AudioClip::FromInt16("b", 2, 48000, {0, 1, -32768, 32767, 100, -100}); }}),
    [](const auto& p) { return std::string(p.param.name); });

// A 16-bit PCM WAV with any channel count, written by hand.
void WriteWav(const fs::path& path, int channels, std::uint32_t frames) {
  std::ofstream out(path, std::ios::binary);
  // Values go out in the machine's own byte order, which is what a WAV file needs on a
  // little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // Two bytes for each sample: 10 frames of 6 channels make 120 bytes.
  const std::uint32_t data = frames * static_cast<std::uint32_t>(channels) * 2;
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header give 36, plus the samples.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(44100);
  u32(44100u * static_cast<std::uint32_t>(channels) * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(data);
  for (std::uint32_t i = 0; i < data; ++i) out.put(0);
}

struct BadFileCase {
  const char* name;
  std::function<void(const fs::path&)> write;  // nothing written: missing file
  const char* expected;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public TempDir, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, FailsWithReasonAndPath) {
  const fs::path path = dir / "bad.wav";
  if (GetParam().write) GetParam().write(path);
  std::string error;
  // Load gives back null with a text in error, unlike FromFloat, which throws. The text must hold
  // both the path and the reason.
  EXPECT_EQ(AudioClip::Load(path, "bad", &error), nullptr);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// A missing file and one that is not audio share the reason "cannot open". The six_channels and
// empty files have a well-formed header, so they open and are refused only for what they contain.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(BadFileCase{"missing", nullptr, "cannot open"},
                      BadFileCase{"not_audio", [](const fs::path& p) { std::ofstream(p) << "this is not a sound"; },
                                  "cannot open"},
                      BadFileCase{"six_channels", [](const fs::path& p) { WriteWav(p, 6, 10); }, "6 channels"},
                      BadFileCase{"empty", [](const fs::path& p) { WriteWav(p, 1, 0); }, "no samples"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// A clip kept as its length only: the shape and length stay, no sample is held, and
// nothing that needs the samples (packing, saving) pretends to work.
TEST(AudioClip, LengthOfKeepsTheShapeAndLengthButNoSamples) {
  engine::log::SetQuiet(true);
  // Each sample is 1000, so a zero read from the bare clip further down cannot have come from this
  // data. 11025 frames at 22050 Hz last 0.5 s.
  const auto full = AudioClip::FromInt16("stereo", 2, 22050, std::vector<std::int16_t>(2 * 11025, 1000));
  // Run on the plain clip and on its compressed form, since a length must come out the same from
  // either.
  for (const auto& from : {full, AudioClip::Compress(*full)}) {
    ASSERT_TRUE(from);
    const auto bare = AudioClip::LengthOf(*from);
    EXPECT_EQ(bare->Name(), "stereo");
    EXPECT_EQ(bare->Channels(), 2);
    EXPECT_EQ(bare->SampleRate(), 22050);
    EXPECT_EQ(bare->Frames(), 11025u);
    EXPECT_DOUBLE_EQ(bare->LengthSeconds(), 0.5);
    EXPECT_TRUE(from->HoldsSamples());
    EXPECT_FALSE(bare->HoldsSamples());
    EXPECT_FALSE(bare->Compressed());
    EXPECT_TRUE(bare->Int16Samples().empty() && bare->FloatSamples().empty());
    // Reading a sample that is not held gives silence instead of reaching into an empty buffer.
    EXPECT_EQ(bare->Sample(100, 1), 0.0f);
    EXPECT_EQ(AudioClip::Compress(*bare), nullptr);
    std::string error;
    EXPECT_FALSE(bare->SaveWav(fs::temp_directory_path() / "audio_clip_test_bare.wav", &error));
    EXPECT_NE(error.find("only its length"), std::string::npos) << error;
    // A refused save must not leave an empty or half-written file behind.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "audio_clip_test_bare.wav"));
    if (from->Compressed()) {  // packed bytes are no samples to write either
      error.clear();
      EXPECT_FALSE(from->SaveWav(fs::temp_directory_path() / "audio_clip_test_bare.wav", &error));
      EXPECT_NE(error.find("it is compressed"), std::string::npos) << error;
    }
    // Landed into a pending clip, it reads the same.
    auto pending = AudioClip::Pending("stereo");
    EXPECT_TRUE(pending->HoldsSamples()) << "not made yet: nothing to tell";
    // Landing fills in the pending clip itself, so whoever already holds that pointer sees the
    // frames, and the lack of samples, from now on.
    pending->Land(bare);
    EXPECT_EQ(pending->Frames(), 11025u);
    EXPECT_FALSE(pending->HoldsSamples());
  }
}

struct KeepCase {
  const char* name;
  AudioClip::Keep keep;
  // The last flag tells whether this way of keeping decodes the bytes at once, and so finds out
  // that they were cut short.
  bool compressed, holdsSamples, refusesCutBytes;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class FromEncodedKeep : public ::testing::TestWithParam<KeepCase> {};

// The same packed bytes kept three ways; bytes cut short are refused whenever they are
// decoded (the length-only form decodes them too, only to check them).
TEST_P(FromEncodedKeep, KeepsWhatItIsAskedToAndChecksWhatItDecodes) {
  const KeepCase& c = GetParam();
  std::vector<std::int16_t> ramp(44100);
  // The subtraction is unsigned and wraps below 10000; the cast to 16 bits brings the negative
  // value back, so i = 0 gives -10000 and i = 541 gives 20017 % 20000 - 10000 = -9983.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
  const auto packed = AudioClip::Compress(*AudioClip::FromInt16("ramp", 1, 44100, ramp));
  ASSERT_TRUE(packed);
  const std::vector<std::uint8_t>& bytes = packed->EncodedBytes();

  std::string error;
  const auto clip = AudioClip::FromEncoded("ramp", bytes, c.keep, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->Frames(), 44100u);
  EXPECT_EQ(clip->Compressed(), c.compressed);
  EXPECT_EQ(clip->HoldsSamples(), c.holdsSamples);
  if (c.keep == AudioClip::Keep::Decoded) {
    // The compression loses nothing, so decoding returns exactly the samples that went in.
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), clip->Int16Samples().begin()));
  }

  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  error.clear();
  const auto fromCut = AudioClip::FromEncoded("ramp", cut, c.keep, &error);
  // The compressed form accepts the cut bytes because it only stores them; the other two decode
  // first and must refuse, naming the clip.
  EXPECT_EQ(fromCut == nullptr, c.refusesCutBytes);
  if (c.refusesCutBytes) {
    EXPECT_NE(error.find("'ramp': decodes"), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Keeps, FromEncodedKeep,
                         ::testing::Values(KeepCase{"compressed", AudioClip::Keep::Compressed, true, true, false},
                                           KeepCase{"decoded", AudioClip::Keep::Decoded, false, true, true},
                                           KeepCase{"length_only", AudioClip::Keep::LengthOnly, false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
