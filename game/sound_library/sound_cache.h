#pragma once
// The clip cache under a data folder: each clip as "<dir>/<name>.flac" (16-bit FLAC)
// with "<name>.sum" giving its size and checksum, so a cut or damaged file is never
// played. Files are written under a temporary name and renamed into place, so another
// instance of the game reads either the old file or the new one whole. The cache never
// takes the disk's last free space (the settings store lives on the same disk): it
// writes a clip only while CacheMargin stays free after it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "game/sound_library/sound_recipes.h"

namespace game {

// The folder under a data dir that holds the clip cache; its last part names the version
// of the synthesis code (bumped whenever a builder changes what it makes).
std::filesystem::path SoundCacheDir(const std::filesystem::path& dataDir);

struct DiskSpace {
  std::uintmax_t capacity = 0;   // bytes
  std::uintmax_t available = 0;  // bytes this process may still write
};
// The free space of the disk holding a folder, or nothing when it cannot be read.
using DiskSpaceProbe = std::function<std::optional<DiskSpace>(const std::filesystem::path&)>;

// The bytes the cache leaves free on a disk of `capacity` bytes: 5 % of it, at most 50 MiB.
std::uintmax_t CacheMargin(std::uintmax_t capacity);

class ClipCache {
public:
  // probe: how the free space is read (empty: the file system's own figures).
  explicit ClipCache(std::filesystem::path dir, DiskSpaceProbe probe = {});

  const std::filesystem::path& dir() const { return dir_; }

  // The cached clip, or nullptr when there is none (first run) or it is not whole; what
  // is wrong with a damaged one goes to *note (the log is written by the caller).
  // keepSamples false: a one-shot comes back as its length only.
  engine::AudioClipPtr Load(const ClipRecipe& recipe, bool keepSamples, std::string* note) const;
  // Packs a fresh clip (music already comes packed), writes it when the disk has room,
  // and returns the clip as a later run reads it back (only its length, when the samples
  // are not kept). A clip whose checksum cannot be written is removed again. Safe to
  // call from several threads at once.
  engine::AudioClipPtr Store(const ClipRecipe& recipe, engine::AudioClipPtr clip, bool keepSamples,
                             std::string* note);

  // Removes the temporary files a killed writer left in `dir`: those of a process that
  // no longer runs, and any older than an hour. Returns how many went.
  static int ClearStaleTemporaries(const std::filesystem::path& dir);

private:
  bool HasRoomFor(std::uintmax_t bytes, std::string* note);

  const std::filesystem::path dir_;
  const DiskSpaceProbe probe_;
  std::atomic<bool> toldFull_{false};  // the "disk nearly full" note goes out once
};

}  // namespace game
