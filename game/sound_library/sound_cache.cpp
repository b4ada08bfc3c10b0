/*
 * Keeps synthesised sound clips on disk, so that later runs can load them instead of making them
 * again. Each clip is a packed .flac file with a .sum file that holds its size and checksum. Store
 * writes the pair if the disk has room and returns a clip to play even when caching fails; Load
 * returns null for a clip that is absent or does not match its sum, and the caller then has to
 * make it. Problems are told through the note string. ClearStaleTemporaries removes what
 * interrupted writes left behind.
 */
#include "game/sound_library/sound_cache.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMiB = 1024 * 1024;
constexpr const char* kTempMark = ".tmp";  // "<file>.tmp<pid>-<thread>"

std::uint64_t Checksum(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The line is the size in decimal, a space, the checksum in hex and a newline. Load compares it as
// text, so a change to the format or the hash makes every stored clip count as damaged.
std::string SumLine(const std::vector<std::uint8_t>& bytes) {
  std::ostringstream out;
  out << bytes.size() << ' ' << std::hex << Checksum(bytes) << '\n';
  return out.str();
}

bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<std::size_t>(size));  // one allocation of the final size
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // The count must match and the file must end there, so one that shrank or grew after its size
  // was read is refused.
  return in.gcount() == static_cast<std::streamsize>(size) && in.peek() == std::char_traits<char>::eof();
}

// Written to a temporary name and renamed over the old file, so a reader (another
// instance of the game) sees either the old file or the new one whole.
bool WriteWhole(const fs::path& path, const void* data, std::size_t size) {
  fs::path tmp = path;
  // Process id and thread keep two writers of the same clip on separate files. TempWriter reads
  // the id back, so the two must agree on this form.
  tmp += kTempMark + std::to_string(::getpid()) + "-" +
         std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (!ec) return true;
  std::error_code ignored;  // the rename's failure is what counts
  fs::remove(tmp, ignored);
  return false;
}

std::optional<DiskSpace> FileSystemSpace(const fs::path& dir) {
  std::error_code ec;
  const fs::space_info s = fs::space(dir, ec);
  if (ec) return std::nullopt;
  return DiskSpace{s.capacity, s.available};
}

// The writer's process id in a temporary file's name, or 0 when the name is no temporary's.
long TempWriter(const std::string& name) {
  // For example, "horn.flac.tmp123-9" gives 123, while a name that ends right after the digits, or
  // has a negative id, gives 0.
  const auto at = name.rfind(kTempMark);
  if (at == std::string::npos) return 0;
  const char* first = name.data() + at + std::char_traits<char>::length(kTempMark);
  const char* last = name.data() + name.size();
  long pid = 0;
  auto [end, ec] = std::from_chars(first, last, pid);
  if (ec != std::errc() || end == first || end == last || *end != '-' || pid <= 0) return 0;
  return pid;
}

// Signal 0 delivers nothing and only asks whether the process exists. A refusal for lack of
// permission still means that it runs; only ESRCH means that it is gone.
bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

fs::path SoundCacheDir(const fs::path& dataDir) { return dataDir / "sound-cache" / "v1"; }

// A twentieth of the disk, at most 50 MiB: a 400 MiB disk keeps 20 MiB free, and from 1000 MiB
// upwards it is 50.
std::uintmax_t CacheMargin(std::uintmax_t capacity) { return std::min<std::uintmax_t>(50 * kMiB, capacity / 20); }

ClipCache::ClipCache(fs::path dir, DiskSpaceProbe probe)
    : dir_(std::move(dir)), probe_(probe ? std::move(probe) : DiskSpaceProbe(FileSystemSpace)) {}

// An absent clip gives null without a note, as on a first run; a damaged one gives null with a
// note. The note pointer must not be null.
engine::AudioClipPtr ClipCache::Load(const ClipRecipe& e, bool keepSamples, std::string* note) const {
  const fs::path flac = dir_ / (e.name + ".flac");
  std::vector<std::uint8_t> bytes, sum;
  if (!ReadWhole(flac, bytes)) return nullptr;
  // A missing .sum counts as damage too: it is what remains when a run stops between Store's two
  // writes.
  if (!ReadWhole(dir_ / (e.name + ".sum"), sum) || std::string(sum.begin(), sum.end()) != SumLine(bytes)) {
    *note = "sound cache: '" + flac.string() + "' is damaged or incomplete; synthesising it again";
    return nullptr;
  }
  std::string error;
  // Music is kept packed (its checksum vouches for it); a one-shot is decoded, which
  // also catches one that decodes short, and kept as its length when no samples are kept.
  using Keep = engine::AudioClip::Keep;
  const Keep keep = IsMusic(e) ? Keep::Compressed : keepSamples ? Keep::Decoded : Keep::LengthOnly;
  auto clip = engine::AudioClip::FromEncoded(e.name, std::move(bytes), keep, &error);
  if (!clip) *note = "sound cache: " + error + "; synthesising it again";
  if (clip && !keepSamples && clip->HoldsSamples()) return engine::AudioClip::LengthOf(*clip);
  return clip;
}

bool ClipCache::HasRoomFor(std::uintmax_t bytes, std::string* note) {
  const std::optional<DiskSpace> space = probe_(dir_);
  if (!space) return true;  // unknown: the write itself reports a full disk
  const std::uintmax_t margin = CacheMargin(space->capacity);
  // The first test protects the unsigned subtraction: with 30 MiB available and a margin of 50,
  // the difference would wrap to a huge number and pass.
  if (space->available >= margin && space->available - margin >= bytes) return true;
  // The exchange returns the old value, so only the first refusal writes the note, even when
  // several threads arrive together.
  if (!toldFull_.exchange(true))
    *note = "sound cache: less than " + std::to_string(margin / kMiB) + " MiB would stay free on the disk of '" +
            dir_.string() + "'; clips are not cached while it is that full";
  return false;
}

engine::AudioClipPtr ClipCache::Store(const ClipRecipe& e, engine::AudioClipPtr clip, bool keepSamples,
                                      std::string* note) {
  engine::AudioClipPtr packed = clip->Compressed() ? clip : engine::AudioClip::Compress(*clip);
  // With no packed form there is nothing to write, so the clip goes back as it came, whatever
  // keepSamples says.
  if (!packed) return clip;
  const std::vector<std::uint8_t>& bytes = packed->EncodedBytes();
  const std::string sum = SumLine(bytes);
  const fs::path flac = dir_ / (e.name + ".flac"), sumFile = dir_ / (e.name + ".sum");
  // The clip is written first and its checksum last. An interruption between them leaves new bytes
  // beside a missing or outdated sum, which Load refuses.
  if (HasRoomFor(bytes.size() + sum.size(), note)) {
    if (!WriteWhole(flac, bytes.data(), bytes.size())) {
      *note = "sound cache: cannot write '" + flac.string() + "'";
    } else if (!WriteWhole(sumFile, sum.data(), sum.size())) {
      // A clip without its checksum would only be made again: give its space back now.
      std::error_code ec;
      fs::remove(flac, ec);
      *note = "sound cache: cannot write '" + sumFile.string() + "'; removed '" + flac.string() + "'";
    }
  }
  if (!keepSamples) return engine::AudioClip::LengthOf(*packed);
  if (IsMusic(e)) return packed;
  std::string error;
  // Decoding the packed bytes gives this run the same samples that a later Load will give; if that
  // fails, the original clip is used.
  auto decoded = engine::AudioClip::FromEncoded(e.name, bytes, engine::AudioClip::Keep::Decoded, &error);
  return decoded ? decoded : clip;
}

int ClipCache::ClearStaleTemporaries(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // A folder that does not exist sets the error code, so the loop is skipped and the result is 0.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = TempWriter(it->path().filename().string());
    if (pid == 0) continue;
    std::error_code timeError;
    const auto written = fs::last_write_time(it->path(), timeError);
    const bool old = !timeError && now - written > std::chrono::hours(1);
    // Age overrides the process check, since a dead writer's id may have been given to another
    // process. A ten-minute-old file stays while its id runs, but a two-hour-old one goes; an
    // unreadable time counts as recent.
    if (ProcessRuns(pid) && !old) continue;  // another instance may be writing it now
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace game
