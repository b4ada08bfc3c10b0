/*
 * Checks the library's clips at three levels: one clip built by name, a whole library, and the
 * cache folder a library reads and writes. Per-clip tests hold every name in SoundClipNames to a
 * length range, level limits and click-free ends, and compare its samples with a recorded digest.
 * Library tests reduce a library to one text line per clip through Contents, so blocking,
 * background, cached and repaired runs can be compared as plain vectors. Cache tests depend on
 * order: a first run fills an emptied folder, then files are swapped or damaged and a later run
 * must give the same contents again.
 */
#include "game/sound_library/sound_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include <unistd.h>

#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"

namespace {

using game::BuildSoundClip;
using game::SoundClipNames;

// Bounds on the length, both inclusive, and whether the clip must be reported as looping; ClipTest
// also picks its click check by that flag.
struct Expected {
  double minSeconds, maxSeconds;
  bool loop;
};

// Names are matched exactly and whatever matches no group gets the one-shot range, so a new loop
// or long track needs an entry here or its test fails. The limits are close in places: bgClips[3]
// has 846720 frames at 44100 Hz, 19.2 s of the 20 allowed, and sfxClips[3] has 1754, about 0.04 s
// against a floor of 0.03.
Expected ExpectedFor(const std::string& name) {
  for (const char* music : {"bgClips[0]", "bgClips[1]", "bgClips[2]", "bgClips[3]"}) {
    if (name == music) return {8.0, 20.0, true};
  }
  // These tracks play once, unlike bgClips[0] to [3]; bgClips[4], for instance, has 163607 frames,
  // about 3.7 s.
  if (name == "bgClips[4]" || name == "bgClips[5]" || name == "carRewardClip") return {1.5, 6.0, false};
  for (const char* loop : {"IdleEngine", "LowEngine", "HighEngine", "nitro", "tyreSkid", "streetRoll", "dirtRoll",
                           "siren[0]", "siren[1]"}) {
    if (name == loop) return {0.5, 2.0, true};
  }
  return {0.03, 3.0, false};
}

// Compares the jump from the last sample back to the first with the RMS step between neighbours,
// so a loud or bright loop may jump further than a soft one. With an RMS step of 0.01, a jump of
// 0.03 gives 3 and passes the limit of 4, while 0.05 gives 5 and fails. The clip needs at least
// two frames and some change between samples, or the divisor is no use.
double SeamRatio(const engine::AudioClip& clip) {
  const std::size_t n = clip.Frames();
  double sum = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double d = clip.Sample(i, 0) - clip.Sample(i - 1, 0);
    sum += d * d;
  }
  return std::abs(clip.Sample(0, 0) - clip.Sample(n - 1, 0)) / std::sqrt(sum / static_cast<double>(n - 1));
}

// Holds no state; the parameter is the clip's name, and each name runs as a test of its own.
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
  // The inclusive bound matters: siren[0] has 88200 frames at 44100 Hz, which is 2.0 s, the
  // longest a loop may be.
  EXPECT_LE(clip->LengthSeconds(), expected.maxSeconds);
  EXPECT_EQ(game::IsLoopingClip(name), expected.loop);

  double peak = 0.0, sum = 0.0;
  for (float x : clip->FloatSamples()) {
    // Must come before the peak: std::max keeps its first argument when the second is NaN, so a
    // broken sample would leave no trace there.
    ASSERT_TRUE(std::isfinite(x));
    peak = std::max(peak, static_cast<double>(std::abs(x)));
    sum += x;
  }
  EXPECT_GE(peak, 0.4);
  EXPECT_LE(peak, 0.95);
  // Dividing by frames gives the mean sample only because the clip has one channel, as checked
  // above.
  EXPECT_LT(std::abs(sum / static_cast<double>(clip->Frames())), 0.01) << "DC offset";

  // A loop may start and end at any level as long as the two meet, so only its seam is measured. A
  // one-shot begins from silence and falls back to it, so both its ends must be near zero.
  if (expected.loop) {
    EXPECT_LT(SeamRatio(*clip), 4.0) << "the loop point clicks";
  } else {
    EXPECT_LT(std::abs(clip->Sample(0, 0)), 0.01) << "starts with a click";
    EXPECT_LT(std::abs(clip->Sample(clip->Frames() - 1, 0)), 0.01) << "ends with a click";
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "bgClips[0]" becomes
// "bgClips_0_". Two clip names must not turn into the same id, since duplicate test names are
// refused.
INSTANTIATE_TEST_SUITE_P(Library, ClipTest, ::testing::ValuesIn(SoundClipNames()), [](const auto& p) {
  std::string id;
  for (char c : p.param) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
});

// Each clip of the full library is held against a separate BuildSoundClip of the same name:
// bit-equal samples for plain clips, nearly equal ones for the compressed music.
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
      // Allows two steps of 16-bit audio, about 0.00006, for the rounding between the float build
      // and the stored track.
      EXPECT_LT(worst, 2.0f / 32768.0f) << name;
      // A further read must give nothing, which shows the stream ends exactly at the clip's frame
      // count and holds no extra frames.
      EXPECT_EQ(stream->Read(decoded.data(), 16), 0u) << name;
      continue;
    }
    // This form of std::equal takes the second range's length on trust; the frame count asserted
    // above is what keeps it from reading past the end.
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

// FNV-1a over the bits of every sample, and the length: what each builder makes, pinned.
// A change here means the builders make other sounds: update the table and bump the cache
// folder's version (SoundCacheDir) so old caches are made again.
std::string SampleDigest(const engine::AudioClip& clip) {
  // Bytes are taken by shifting, lowest first, so the digest does not depend on the machine's byte
  // order: 1.0f, bits 3f800000, feeds 00, 00, 80, 3f. Since bits are hashed and not values, even
  // 0.0 and -0.0 count as different.
  std::uint64_t h = 1469598103934665603ull;
  for (float x : clip.FloatSamples()) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xffu)) * 1099511628211ull;
  }
  std::ostringstream out;
  out << clip.Frames() << ' ' << std::hex << h;
  return out.str();
}

TEST(SoundLibrary, EveryBuilderMakesTheRecordedSamples) {
  // Rows must stand in the order of SoundClipNames, because both sides are joined into one text
  // and compared whole; a missing, extra or moved row fails like a changed digest.
  const std::pair<const char*, const char*> recorded[] = {
      {"bgClips[0]", "756000 bdba5fabc2b6b584"},
      {"bgClips[1]", "604800 c4864e1572ad8fde"},
      {"bgClips[2]", "564480 7f39567ef18040cd"},
      {"bgClips[3]", "846720 e44803339a4da706"},
      {"bgClips[4]", "163607 924d955b9cb8c5a7"},
      {"bgClips[5]", "182368 f3a4df1fcceb243b"},
      {"sfxClips[0]", "9258 b00f5aeabcd79d46"},
      {"sfxClips[1]", "3045 b8b6eca14917443f"},
      {"sfxClips[2]", "29871 c95543c7569a4499"},
      {"sfxClips[3]", "1754 6ca5dea628a29537"},
      {"sfxClips[4]", "26058 2f5cee556b49f083"},
      {"coinSound", "5725 601efb7d302bc6da"},
      {"coinSpent", "27946 3b6d3fea33c2969c"},
#ifdef __clang__
      // clang rounds this recipe differently from GCC (it did before the recipes worked
      // in place too); both are recorded.
      {"dailyReward", "74323 271d70d1b824b192"},
#else
      {"dailyReward", "73987 f03dff21e1e9d4d1"},
#endif
      {"carRewardClip", "174349 d0b717c848b471ab"},
      {"waterSound", "51122 ae8c279ac5ef90a4"},
      {"boost", "35251 c2b3b93764001feb"},
      {"boost2", "39367 7dd383e5374462ea"},
      {"victory", "79025 4350995fa6610573"},
      {"checkPoint", "22480 ca9023625e59ca26"},
      {"IdleEngine", "44100 77cbc04fee9d7fd3"},
      {"LowEngine", "44100 d4589bc42614d133"},
      {"HighEngine", "44100 55def4a79f8bbd5b"},
      {"lowCrash", "15287 1872c49a4980c65f"},
      {"nitro", "44100 450eb964e0ae2972"},
      {"switchGear", "4631 42fb4bf696adea25"},
      {"tyreSkid", "44100 4e43ace637988214"},
      {"streetRoll", "44100 8b05896e85894a8e"},
      {"dirtRoll", "44100 c22c6bec1ed7e7a4"},
      {"siren[0]", "88200 b1361c1ce11d5bd4"},
      {"siren[1]", "52920 d98998f9366183b9"},
      {"celebrationVO", "71429 71129de955d3f3dc"},
      {"stuntVo[0]", "59325 b3dae5024e149892"},
      {"stuntVo[1]", "47985 2caf0049106c6b32"},
      {"stuntVo[2]", "52008 c7f6e62625ddd617"},
      {"stuntVo[3]", "54985 79dec23538cf1771"},
      {"deathClips[0]", "38759 941ccd82b4e6842f"},
      {"deathClips[1]", "47346 e4fd3b59d917116e"},
      {"deathClips[2]", "38789 1a343a320b3a89db"},
  };
  // Builds the rows in the same form as the source above, so the text printed on a failure can be
  // pasted in as the new table.
  std::string now;
  for (const std::string& name : SoundClipNames()) {
    auto clip = BuildSoundClip(name);
    ASSERT_TRUE(clip) << name;
    now += "      {\"" + name + "\", \"" + SampleDigest(*clip) + "\"},\n";
  }
  std::string table;
  for (const auto& [name, digest] : recorded) table += std::string("      {\"") + name + "\", \"" + digest + "\"},\n";
  EXPECT_EQ(now, table) << "the builders' samples changed; the table for today's builders:\n" << now;
}

TEST(SoundLibrary, UnknownNameIsReportedAndGivesNothing) {
  engine::log::SetQuiet(true);
  EXPECT_EQ(BuildSoundClip("bgClips[9]"), nullptr);
  // Quiet mode does not keep lines out of Tail, so the report can still be read here.
  const auto tail = engine::log::Tail(1);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_NE(tail[0].find("'bgClips[9]'"), std::string::npos) << tail[0];
}

// What each clip of a library holds, as "name frames digest" (samples, or the packed
// bytes of the music).
std::vector<std::string> Contents(const game::SoundLibrary& lib) {
  // Keeps one entry per name, with "missing" and 0 frames standing in for a null clip, so two
  // results line up by index. std::hash promises equal results only within one run of the program,
  // so these lines may be compared with each other but not stored.
  std::vector<std::string> out;
  for (const std::string& name : SoundClipNames()) {
    auto clip = lib.Find(name);
    std::string data = "missing";
    if (clip && clip->Compressed()) {
      data.assign(clip->EncodedBytes().begin(), clip->EncodedBytes().end());
    } else if (clip) {
      auto ints = clip->Int16Samples();
      auto floats = clip->FloatSamples();
      data.assign(reinterpret_cast<const char*>(ints.data()), ints.size_bytes());
      data.append(reinterpret_cast<const char*>(floats.data()), floats.size_bytes());
    }
    out.push_back(name + " " + std::to_string(clip ? clip->Frames() : 0) + " " +
                  std::to_string(std::hash<std::string>{}(data)));
  }
  return out;
}

// Makes the text of a .sum file: byte count in decimal, a space, the hash in hex, a newline. It
// has to agree with what the cache expects, or the swapped-in silent clip below would be taken for
// damaged.
std::string SumOf(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  std::ostringstream out;
  out << bytes.size() << ' ' << std::hex << h << '\n';
  return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next build reads it. The parent folder must already exist, and a failed write is not reported.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(SoundLibrary, CacheIsWrittenOnceReadBackAndRegeneratedWhenDamaged) {
  namespace fs = std::filesystem;
  engine::log::SetQuiet(true);
  const fs::path dir = fs::temp_directory_path() / ("stunt_sound_cache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + std::to_string(std::hash<std::string>{}(fs::current_path().string())));
  // Leftovers of an earlier run would be read back, and the first build would then not be the one
  // that fills the cache.
  fs::remove_all(dir);
  const fs::path cache = game::SoundCacheDir(dir);

  const auto first = Contents(game::BuildSoundLibrary(0, cache));
  for (const std::string& name : SoundClipNames()) {
    EXPECT_TRUE(fs::exists(cache / (name + ".flac"))) << name;
    EXPECT_TRUE(fs::exists(cache / (name + ".sum"))) << name;
  }
  EXPECT_EQ(Contents(game::BuildSoundLibrary(0, cache)), first) << "a cached run plays other samples";

  // A whole file is taken as it is: a short silent clip in place of the coin sound.
  auto silence = engine::AudioClip::Compress(*engine::AudioClip::FromInt16("coinSound", 1, 44100, std::vector<std::int16_t>(10)));
  ASSERT_TRUE(silence);
  const auto& bytes = silence->EncodedBytes();
  Write(cache / "coinSound.flac", std::string(bytes.begin(), bytes.end()));
  Write(cache / "coinSound.sum", SumOf(bytes));
  // The real coin sound has 5725 frames, so 10 can only come from the swapped file.
  EXPECT_EQ(game::BuildSoundLibrary(0, cache).coinSound->Frames(), 10u);
  fs::remove(cache / "coinSound.flac");  // missing: made again

  // Damaged files: a flipped byte, a cut-off track, a lost checksum, a checksum that fits
  // bytes which are no sound at all.
  {
    // Opening for both reading and writing keeps the rest of the file; writing alone would
    // truncate it. The size stays the same, so the byte count in the checksum cannot reveal this
    // change, only the hash can.
    std::fstream f(cache / "boost.flac", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x5a');
  }
  fs::resize_file(cache / "bgClips[4].flac", fs::file_size(cache / "bgClips[4].flac") / 2);
  fs::remove(cache / "checkPoint.sum");
  Write(cache / "victory.flac", "not a sound");
  // The checksum fits, so this file fails only when it is decoded; its report is therefore looked
  // up by clip name, not by file name.
  Write(cache / "victory.sum", SumOf(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}));
  EXPECT_EQ(Contents(game::BuildSoundLibrary(0, cache)), first) << "a damaged cache file was used";
  std::string log;
  for (const auto& line : engine::log::Tail(20)) log += line + "\n";
  for (const char* named : {"boost.flac", "bgClips[4].flac", "checkPoint.flac", "'victory'"})
    EXPECT_NE(log.find(named), std::string::npos) << named << " not reported in:\n" << log;
  EXPECT_EQ(log.find("coinSound"), std::string::npos) << "a missing file is no fault:\n" << log;
  EXPECT_EQ(Contents(game::BuildSoundLibrary(0, cache)), first) << "the damaged files were not rewritten";

  // A cache that cannot be made: every clip synthesised (at full precision), as without one.
  Write(dir / "blocked", "a file, not a folder");
  const auto uncached = Contents(game::BuildSoundLibrary(0, dir / "blocked" / "v1"));
  ASSERT_EQ(uncached.size(), first.size());
  // Cuts each line at its last space, leaving name and frame count, such as "boost 35251". The
  // hashes are left out because uncached clips hold full-precision samples and cached ones 16-bit
  // data.
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(uncached[i].substr(0, uncached[i].rfind(' ')), first[i].substr(0, first[i].rfind(' ')));
  EXPECT_NE(engine::log::Tail(1).at(0).find("cannot make"), std::string::npos);
  fs::remove_all(dir);
}

// Only makes a name; callers clear the folder themselves. The process id keeps test processes
// running side by side out of each other's folders.
std::filesystem::path TempDir(const std::string& what) {
  return std::filesystem::temp_directory_path() /
         ("stunt_sound_" + what + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
          std::to_string(std::hash<std::string>{}(std::filesystem::current_path().string())) + "_" +
          std::to_string(::getpid()));
}

TEST(SoundLibrary, InTheBackgroundItMakesWhatTheBlockingBuildMakes) {
  game::SoundLibrary lib = game::StartSoundLibrary();
  // Asked before Wait: every clip must have an object to hand out from the start, even if its
  // samples are not made yet.
  for (const std::string& name : SoundClipNames()) ASSERT_TRUE(lib.Find(name)) << name << ": no clip to wait for";
  lib.Wait();
  EXPECT_TRUE(lib.Ready());
  for (const std::string& name : SoundClipNames()) EXPECT_TRUE(lib.Find(name)->Ready()) << name;
  EXPECT_EQ(Contents(lib), Contents(game::BuildSoundLibrary()));
}

// Destroyed at once, while its workers are busy: they stop and are joined, every clip
// reads as made (empty if it was not), and the cache holds only whole files.
TEST(SoundLibrary, DestroyedWhileMakingIsCleanAndTheCacheStaysWhole) {
  namespace fs = std::filesystem;
  engine::log::SetQuiet(true);
  const fs::path dir = TempDir("cancel");
  fs::remove_all(dir);
  const fs::path cache = game::SoundCacheDir(dir);
  std::vector<engine::AudioClipPtr> kept;
  for (unsigned threads : {1u, 2u, 0u}) {
    {
      game::SoundLibrary lib = game::StartSoundLibrary(threads, cache);
      // These pointers outlive the library, which is destroyed at the closing brace, so the check
      // after it sees what a holder is left with.
      for (const std::string& name : SoundClipNames()) kept.push_back(lib.Find(name));
    }
    for (const auto& clip : kept) EXPECT_TRUE(clip->Ready()) << clip->Name() << " left waiting";
    kept.clear();
  }
  for (const auto& entry : fs::directory_iterator(cache))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();

  // Whatever the stopped runs wrote is whole: the next run reports no damage.
  int damaged = 0;
  // The listener refers to a local counter, so it has to be removed before this test returns.
  const int id = engine::log::AddListener([&](engine::log::Level, std::string_view line) {
    if (line.find("sound cache") != std::string_view::npos) ++damaged;
  });
  const auto cached = Contents(game::BuildSoundLibrary(0, cache));
  engine::log::RemoveListener(id);
  EXPECT_EQ(damaged, 0);
  const fs::path fresh = TempDir("fresh");
  fs::remove_all(fresh);
  // The stopped runs may have left some clips cached and others not; filling the gaps must give
  // the same result as starting from an empty folder.
  EXPECT_EQ(cached, Contents(game::BuildSoundLibrary(0, game::SoundCacheDir(fresh))));
  fs::remove_all(dir);
  fs::remove_all(fresh);
}

// A run that plays nothing keeps every clip as its length only, yet reads, checks and
// writes the cache exactly as a run that keeps the samples: the files it writes are the
// ones a full run writes, and a damaged one is still reported and made again.
TEST(SoundLibrary, WithoutSamplesItKeepsTheLengthsAndTheCacheAsUsual) {
  namespace fs = std::filesystem;
  engine::log::SetQuiet(true);
  const fs::path dir = TempDir("lengths");
  fs::remove_all(dir);
  const fs::path cache = game::SoundCacheDir(dir);
  // Waits before returning, so the lengths are final and the cache is settled when the next step
  // reads or damages it.
  auto bare = [&] {
    game::SoundLibrary lib = game::StartSoundLibrary(0, cache, false, /*keepSamples=*/false);
    lib.Wait();
    return lib;
  };
  // Adds " samples" to a clip that still holds them. The expected lines never have that suffix, so
  // one comparison checks both the length and that the samples were dropped.
  auto lengths = [](const game::SoundLibrary& lib) {
    std::vector<std::string> out;
    for (const std::string& name : SoundClipNames()) {
      auto clip = lib.Find(name);
      out.push_back(name + " " + std::to_string(clip->Frames()) + (clip->HoldsSamples() ? " samples" : ""));
    }
    return out;
  };
  // Built without a cache, so the expected lengths do not depend on the files under test.
  const game::SoundLibrary full = game::BuildSoundLibrary();
  std::vector<std::string> expected;
  for (const std::string& name : SoundClipNames())
    expected.push_back(name + " " + std::to_string(full.Find(name)->Frames()));

  EXPECT_EQ(lengths(bare()), expected) << "first run, empty cache";
  const auto written = Contents(game::BuildSoundLibrary(0, cache));
  const fs::path other = TempDir("lengths_full");
  fs::remove_all(other);
  EXPECT_EQ(written, Contents(game::BuildSoundLibrary(0, game::SoundCacheDir(other))))
      << "the files differ from those a run with samples writes";

  EXPECT_EQ(lengths(bare()), expected) << "read from the cache";
  {
    std::fstream f(cache / "boost.flac", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x5a');
  }
  EXPECT_EQ(lengths(bare()), expected) << "with a damaged file";
  EXPECT_NE(engine::log::Tail(1).at(0).find("boost.flac"), std::string::npos) << engine::log::Tail(1).at(0);
  EXPECT_EQ(Contents(game::BuildSoundLibrary(0, cache)), written) << "the damaged file was not made again";
  fs::remove_all(dir);
  fs::remove_all(other);
}

// The shared library's workers are joined when the program exits, however soon after
// they start (a test, --validate, a failed launch).
TEST(SoundLibraryDeathTest, ExitingRightAfterTheStartIsClean) {
  // The threadsafe style runs the test program anew for the child instead of only forking, which
  // matters here because a fork copies just the calling thread and not the workers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path dir = TempDir("exit");
  // The code 3 sets the intended exit apart from a normal end with 0, and a child killed by a
  // signal while shutting down does not match ExitedWithCode.
  EXPECT_EXIT(
      {
        engine::log::SetQuiet(true);
        (void)game::SharedSoundLibrary();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::filesystem::remove_all(dir);
}

}  // namespace

