#pragma once
// The game's sound clips, made from their recipes (sound_recipes.h) in the background
// from start-up on, or read from the clip cache (sound_cache.h): until a clip is made it
// is pending, and sources asked to play it start it once it lands
// (engine::AudioClip::Pending).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/sound_library/sound_cache.h"
#include "game/sound_library/sound_recipes.h"

namespace engine {
class World;
}

namespace game {

class SoundLoader;  // the worker threads making a library's clips

struct SoundLibrary {
  SoundLibrary();
  ~SoundLibrary();  // stops the workers after their current clip and joins them
  SoundLibrary(SoundLibrary&&) noexcept;
  SoundLibrary& operator=(SoundLibrary&&) noexcept;

  std::vector<engine::AudioClipPtr> bgClips;
  std::vector<engine::AudioClipPtr> sfxClips;
  std::vector<engine::AudioClipPtr> deathClips;
  std::vector<engine::AudioClipPtr> stuntVo;
  std::vector<engine::AudioClipPtr> sirenClips;  // "siren[0]" wail, "siren[1]" yelp
  engine::AudioClipPtr coinSpent, dailyReward, coinSound, carRewardClip, waterSound;
  engine::AudioClipPtr boost, boost2, victory, checkPoint;
  engine::AudioClipPtr IdleEngine, LowEngine, HighEngine, lowCrash, nitro, switchGear;
  engine::AudioClipPtr tyreSkid, streetRoll, dirtRoll;  // tyre loops: sliding, tarmac, loose ground
  engine::AudioClipPtr celebrationVO;  // the finish's voice line

  // By clip name; nullptr when absent.
  engine::AudioClipPtr Find(std::string_view name) const;

  // True once every clip has landed (always, for a library made by BuildSoundLibrary).
  bool Ready() const;
  // Blocks until every clip has landed; rethrows the first builder's failure.
  void Wait() const;
  // Where no worker thread could be started (the browser build), the frame loop makes the
  // clips: this makes the next one; false when none is left (always, with workers).
  bool MakeNext() const;

 private:
  friend SoundLibrary StartSoundLibrary(unsigned, const std::filesystem::path&, bool, bool);
  std::unique_ptr<SoundLoader> loader_;
};

// Starts making every clip on `threads` worker threads (0: one per core this process may
// use, at most 8) and returns at once with every clip pending; each lands when made,
// those the first screens play first. background: the workers run below the calling
// thread's priority. A clip whose builder fails is logged and lands empty. Otherwise as
// BuildSoundLibrary. keepSamples false: every clip lands as its length only
// (engine::AudioClip::LengthOf), for a run that plays nothing; the cache is still read
// (and checked) or written as usual.
SoundLibrary StartSoundLibrary(unsigned threads = 0, const std::filesystem::path& cacheDir = {},
                               bool background = true, bool keepSamples = true);

// Builds every clip, spread over `threads` worker threads (0 as above), and returns once
// all are made (rethrowing a builder's failure).
// The music (bgClips) comes compressed, to be streamed; BuildSoundClip gives the samples.
// With a cacheDir each clip is read from "<cacheDir>/<name>.flac" when that file is whole
// (its "<name>.sum" gives its size and checksum); a missing, damaged or unreadable file is
// synthesised again and rewritten. Temporary files a stopped run left there go first. Cached clips other than the music are 16-bit, and so
// are freshly made ones whenever a cacheDir is given, so every run plays the same samples.
SoundLibrary BuildSoundLibrary(unsigned threads = 0, const std::filesystem::path& cacheDir = {});

// The process's library for worlds that bring none (tests, tools): no cache, samples
// kept, started in the background on first use and never changed after (a cache of
// immutable clips, shared by every such world).
const SoundLibrary& SharedSoundLibrary();

// The clips one world plays, a service of that world: the runtime installs its own
// library (made with its data folder's cache, in the background), or one that stands
// for the process's shared library.
class SoundClips {
public:
  SoundClips() = default;  // the shared library
  explicit SoundClips(SoundLibrary own);
  const SoundLibrary& library() const { return own_ ? *own_ : SharedSoundLibrary(); }

private:
  std::optional<SoundLibrary> own_;
};

// The clips of `world` (its SoundClips service), or the shared library without one.
const SoundLibrary& SoundClipsOf(const engine::World& world);

}  // namespace game
