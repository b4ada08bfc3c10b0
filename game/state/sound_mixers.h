#pragma once
// The two mixer groups the volume sliders drive, with their exposed decibel
// parameters "MusicVol" and "SFXVol" (one pair per running game, a world service).
// The clips they play are the world's (game/sound_library's SoundClipsOf).
#include "engine/audio/audio_mixer.h"
#include "game/sound_library/sound_library.h"

namespace game {

struct SoundMixers {
  engine::AudioMixerPtr music = engine::AudioMixer::Create("Music", {"MusicVol"});
  engine::AudioMixerPtr sfx = engine::AudioMixer::Create("SFX", {"SFXVol"});
};

// A volume slider's value as a mixer level: 20·log10(v) dB; values at or below 0.0001
// (no finite level) give the mixer's silent floor.
float SliderToDecibels(float value);

}  // namespace game
