#pragma once
// The game's sound clips, synthesised in code at start-up (no sound files ship).
//
// Clip names: "bgClips[0]".."bgClips[5]" (music: 0 menu loop, 1 and 2 gameplay
// loops, 3 a calm loop, 4 level-complete sting, 5 level-failed sting),
// "sfxClips[0]".."sfxClips[4]" (0 purchase blip, 1 back/close click, 2 forward
// chime, 3 button tap, 4 back-to-menu whoosh), "deathClips[i]", "stuntVo[i]", "siren[i]",
// and coinSound, coinSpent, dailyReward, carRewardClip, waterSound, boost,
// boost2, victory, checkPoint, IdleEngine, LowEngine, HighEngine, lowCrash,
// nitro, switchGear, tyreSkid, streetRoll, dirtRoll.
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

struct SoundLibrary {
  std::vector<engine::AudioClipPtr> bgClips;
  std::vector<engine::AudioClipPtr> sfxClips;
  std::vector<engine::AudioClipPtr> deathClips;
  std::vector<engine::AudioClipPtr> stuntVo;
  std::vector<engine::AudioClipPtr> sirenClips;  // "siren[0]" wail, "siren[1]" yelp
  engine::AudioClipPtr coinSpent, dailyReward, coinSound, carRewardClip, waterSound;
  engine::AudioClipPtr boost, boost2, victory, checkPoint;
  engine::AudioClipPtr IdleEngine, LowEngine, HighEngine, lowCrash, nitro, switchGear;
  engine::AudioClipPtr tyreSkid, streetRoll, dirtRoll;  // tyre loops: sliding, tarmac, loose ground

  // By clip name; nullptr when absent.
  engine::AudioClipPtr Find(std::string_view name) const;
};

// Builds every clip, spread over `threads` worker threads (0: one per core, at most 8).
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

// The library every scene shares: built (or read from the cache) on first use, once per
// process.
const SoundLibrary& SharedSoundLibrary();

}  // namespace game
