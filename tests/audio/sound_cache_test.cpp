#include "game/sound_library/sound_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "game/sound_library/sound_library.h"

namespace {

namespace fs = std::filesystem;
using game::ClipCache;
using game::DiskSpace;

constexpr std::uintmax_t kMiB = 1024 * 1024;

fs::path FreshDir(const std::string& what) {
  const fs::path dir = fs::temp_directory_path() /
                       ("stunt_clip_cache_" + what + "_" + std::to_string(::getpid()) + "_" +
                        std::to_string(std::hash<std::string>{}(fs::current_path().string())));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A short clip under a real recipe's name, as a worker hands it to the cache.
engine::AudioClipPtr ShortClip() { return engine::AudioClip::FromInt16("coinSound", 1, 44100, std::vector<std::int16_t>(441)); }

const game::ClipRecipe& CoinRecipe() { return *game::FindRecipe("coinSound"); }

TEST(ClipCache, LeavesFivePercentOfTheDiskFreeButNeverMoreThanFiftyMiB) {
  const struct {
    std::uintmax_t capacity, margin;
  } cases[] = {
      {0, 0}, {20 * kMiB, kMiB}, {100 * kMiB, 5 * kMiB}, {1000 * kMiB, 50 * kMiB}, {1024 * kMiB, 50 * kMiB},
      {std::uintmax_t{1} << 40, 50 * kMiB},
  };
  for (const auto& c : cases) EXPECT_EQ(game::CacheMargin(c.capacity), c.margin) << c.capacity;
}

// The cache writes a clip only while the margin stays free after it; a disk it cannot
// measure is written as before (the write itself then tells).
TEST(ClipCache, WritesOnlyWhileTheMarginStaysFree) {
  engine::log::SetQuiet(true);
  const std::uintmax_t capacity = 100 * kMiB, margin = game::CacheMargin(capacity);
  const struct {
    const char* what;
    std::optional<DiskSpace> space;
    bool written;
  } cases[] = {
      {"plenty of room", DiskSpace{capacity, 60 * kMiB}, true},
      {"less than the margin free", DiskSpace{capacity, margin - 1}, false},
      {"the margin free, not the clip beside it", DiskSpace{capacity, margin + 10}, false},
      {"nothing free", DiskSpace{capacity, 0}, false},
      {"space unknown", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const fs::path dir = FreshDir("margin");
    ClipCache cache(dir, [&c](const fs::path&) { return c.space; });
    std::string note;
    const engine::AudioClipPtr back = cache.Store(CoinRecipe(), ShortClip(), true, &note);
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(back->Frames(), 441u) << c.what << ": the run plays the clip either way";
    EXPECT_EQ(fs::exists(dir / "coinSound.flac"), c.written) << c.what;
    EXPECT_EQ(fs::exists(dir / "coinSound.sum"), c.written) << c.what;
    EXPECT_EQ(note.find("not cached") != std::string::npos, !c.written) << c.what << ": " << note;
    fs::remove_all(dir);
  }
}

TEST(ClipCache, TellsOnceThatTheDiskIsTooFull) {
  const fs::path dir = FreshDir("told");
  ClipCache cache(dir, [](const fs::path&) { return DiskSpace{100 * kMiB, 0}; });
  std::string first, second;
  cache.Store(CoinRecipe(), ShortClip(), true, &first);
  cache.Store(CoinRecipe(), ShortClip(), true, &second);
  EXPECT_NE(first.find("MiB would stay free"), std::string::npos) << first;
  EXPECT_EQ(second, "");
  fs::remove_all(dir);
}

// A clip whose checksum file cannot be written is never read back (it would count as
// damaged): its bytes go at once instead of holding disk space.
TEST(ClipCache, RemovesAClipWhoseChecksumCannotBeWritten) {
  const fs::path dir = FreshDir("nosum");
  fs::create_directories(dir / "coinSound.sum" / "in the way");  // a folder where the checksum goes
  ClipCache cache(dir);
  std::string note;
  ASSERT_TRUE(cache.Store(CoinRecipe(), ShortClip(), true, &note));
  EXPECT_FALSE(fs::exists(dir / "coinSound.flac"));
  EXPECT_NE(note.find("removed"), std::string::npos) << note;
  std::string loadNote;
  EXPECT_FALSE(cache.Load(CoinRecipe(), true, &loadNote));
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  fs::remove_all(dir);
}

// A kill between writing and renaming leaves "<file>.tmp<pid>-<thread>". At start the
// cache clears those of processes that are gone and any older than an hour; a fresh one
// of a running process (another instance writing now) stays, and so does everything else.
TEST(ClipCache, StartClearsTheTemporariesOfStoppedRuns) {
  engine::log::SetQuiet(true);
  const fs::path dir = FreshDir("stale");
  const std::string self = std::to_string(::getpid());
  const std::string gone = "2147480000";  // above any pid the kernel hands out
  const struct {
    std::string name;
    bool old, stays;
  } files[] = {
      {"boost.flac.tmp" + gone + "-17", false, false},
      {"boost.sum.tmp" + gone + "-17", false, false},
      {"victory.flac.tmp" + self + "-3", true, false},
      {"victory.sum.tmp" + self + "-3", false, true},
      {"coinSound.flac", true, true},
      {"notes.tmp", true, true},
      {"odd.tmp12x", true, true},
  };
  for (const auto& f : files) {
    std::ofstream(dir / f.name) << "partial";
    if (f.old) fs::last_write_time(dir / f.name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  EXPECT_EQ(ClipCache::ClearStaleTemporaries(dir), 3);
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir / f.name), f.stays) << f.name;

  // The library clears them when it starts on the folder.
  std::ofstream(dir / ("boost.flac.tmp" + gone + "-9")) << "partial";
  { game::SoundLibrary lib = game::StartSoundLibrary(1, dir, false, false); }
  EXPECT_FALSE(fs::exists(dir / ("boost.flac.tmp" + gone + "-9")));
  fs::remove_all(dir);
}

}  // namespace
