#pragma once
// The game's sound clips, synthesised in code (no sound files ship), in the background
// from start-up on: until a clip is made it is pending, and sources asked to play it
// start it once it lands (engine::AudioClip::Pending).
//
// Clip names: "bgClips[0]".."bgClips[5]" (music: 0 menu loop, 1 and 2 gameplay
// loops, 3 a calm loop, 4 level-complete sting, 5 level-failed sting),
// "sfxClips[0]".."sfxClips[4]" (0 purchase blip, 1 back/close click, 2 forward
// chime, 3 button tap, 4 back-to-menu whoosh), "deathClips[i]", "stuntVo[i]", "siren[i]",
// and coinSound, coinSpent, dailyReward, carRewardClip, waterSound, boost,
// boost2, victory, checkPoint, IdleEngine, LowEngine, HighEngine, lowCrash,
// nitro, switchGear, tyreSkid, streetRoll, dirtRoll, celebrationVO.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace game {

// Every clip name, in a stable order.
const std::vector<std::string>& SoundClipNames();
// True for clips made to repeat seamlessly (music 0..3, engine layers, nitro, tyres).
bool IsLoopingClip(std::string_view name);
// Builds one clip. An unknown name logs an error naming it and returns nullptr.
std::shared_ptr<engine::AudioClip> BuildSoundClip(std::string_view name);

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
// synthesised again and rewritten. Cached clips other than the music are 16-bit, and so
// are freshly made ones whenever a cacheDir is given, so every run plays the same samples.
SoundLibrary BuildSoundLibrary(unsigned threads = 0, const std::filesystem::path& cacheDir = {});

// The folder under a data dir that holds the clip cache; its last part names the version
// of the synthesis code (bumped whenever a builder changes what it makes).
std::filesystem::path SoundCacheDir(const std::filesystem::path& dataDir);
// Where SharedSoundLibrary keeps its cache; empty (the default): no cache. Set it before
// the first SharedSoundLibrary call, from the main thread.
void SetSharedSoundCacheDir(std::filesystem::path dir);

// Whether SharedSoundLibrary keeps the clips' samples (the default) or only their lengths,
// for a run without a sound device (headless, not recording). Set it before the first
// SharedSoundLibrary call, from the main thread.
void SetSharedSoundSamplesKept(bool keep);

// The library every scene shares: started (made, or read from the cache, in the
// background) on first use, once per process.
const SoundLibrary& SharedSoundLibrary();

}  // namespace game
