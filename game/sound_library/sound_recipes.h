#pragma once
// The recipes of the game's clips: every sound and music track, synthesised in code
// (no sound files ship). A recipe is a name, whether the clip repeats, and the code
// that makes its signal; the clip cache (sound_cache.h) and the loader
// (sound_library.h) work from this table.
//
// Clip names: "bgClips[0]".."bgClips[5]" (music: 0 menu loop, 1 and 2 gameplay
// loops, 3 a calm loop, 4 level-complete sting, 5 level-failed sting),
// "sfxClips[0]".."sfxClips[4]" (0 purchase blip, 1 back/close click, 2 forward
// chime, 3 button tap, 4 back-to-menu whoosh), "deathClips[i]", "stuntVo[i]", "siren[i]",
// and coinSound, coinSpent, dailyReward, carRewardClip, waterSound, boost,
// boost2, victory, checkPoint, IdleEngine, LowEngine, HighEngine, lowCrash,
// nitro, switchGear, tyreSkid, streetRoll, dirtRoll, celebrationVO.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

namespace game {

inline constexpr int kStuntVoiceClips = 4;  // "stuntVo[0..3]"
inline constexpr int kCrashClips = 3;       // "deathClips[0..2]"

struct ClipRecipe {
  std::string name;
  bool loop;  // made to repeat seamlessly
  std::function<engine::synth::Signal()> build;
};

// Every recipe, in a stable order.
const std::vector<ClipRecipe>& ClipRecipes();
// The recipe named `name`, or null.
const ClipRecipe* FindRecipe(std::string_view name);
// The music tracks ("bgClips[i]"): kept compressed and streamed when they play.
bool IsMusic(const ClipRecipe& recipe);
// Makes the recipe's clip (samples); one-shots start and end at silence so they never click.
engine::AudioClipPtr MakeClip(const ClipRecipe& recipe);

// Every clip name, in a stable order.
const std::vector<std::string>& SoundClipNames();
// True for clips made to repeat seamlessly (music 0..3, engine layers, nitro, tyres).
bool IsLoopingClip(std::string_view name);
// Builds one clip. An unknown name logs an error naming it and returns nullptr.
std::shared_ptr<engine::AudioClip> BuildSoundClip(std::string_view name);

}  // namespace game
