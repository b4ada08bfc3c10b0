/*
 * Keeps one source's settings in a SourceState and leaves playback to the shared AudioCore. The
 * setters for pitch, volume, mute and mixer write the state first and then call Apply, which
 * carries the new values to the source's voices; clip and loop changes go through the core
 * instead. Playback queries ask the core about the main voice and the one-shots.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_core.h"
#include "engine/core/log.h"

namespace engine {

// The core is given the state's raw address, so the state lives on the heap and must stay there
// until Unregister.
AudioSource::AudioSource(const Token&, std::shared_ptr<detail::AudioCore> core, std::string name)
    : core_(std::move(core)), state_(std::make_unique<detail::SourceState>()) {
  state_->name = std::move(name);
  core_->Register(state_.get());
}

// Runs before the members are destroyed, so both the core and the state still exist during the
// call.
AudioSource::~AudioSource() { core_->Unregister(state_.get()); }

const std::string& AudioSource::Name() const { return state_->name; }

void AudioSource::SetClip(AudioClipPtr clip) { core_->SetClip(*state_, std::move(clip)); }
const AudioClipPtr& AudioSource::Clip() const { return state_->clip; }

void AudioSource::SetLoop(bool loop) { core_->SetLoop(*state_, loop); }
bool AudioSource::Loop() const { return state_->loop; }

void AudioSource::SetPitch(float pitch) {
  // NaN would survive the clamp, so it is refused here and the previous pitch stays.
  if (std::isnan(pitch)) {
    log::Warning("audio source '" + state_->name + "': pitch NaN ignored");
    return;
  }
  state_->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  core_->Apply(*state_);
}
float AudioSource::Pitch() const { return state_->pitch; }

void AudioSource::SetVolume(float volume) {
  if (std::isnan(volume)) {
    log::Warning("audio source '" + state_->name + "': volume NaN ignored");
    return;
  }
  // Out-of-range values are limited, not refused: 1.5 is stored as 1, and Volume then returns 1.
  state_->volume = std::clamp(volume, 0.0f, 1.0f);
  core_->Apply(*state_);
}
float AudioSource::Volume() const { return state_->volume; }

void AudioSource::SetMute(bool mute) {
  state_->mute = mute;
  core_->Apply(*state_);
}
bool AudioSource::Mute() const { return state_->mute; }

void AudioSource::SetOutputMixer(AudioMixerPtr mixer) {
  state_->mixer = std::move(mixer);
  core_->Apply(*state_);
}
const AudioMixerPtr& AudioSource::OutputMixer() const { return state_->mixer; }

void AudioSource::Play() { core_->Play(*state_); }
void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
  core_->PlayOneShot(*state_, std::move(clip), volumeScale);
}
void AudioSource::Stop() { core_->Stop(*state_); }

bool AudioSource::IsPlaying() const {
  // One-shots count too, so this can be true while IsClipPlaying is false.
  if (IsClipPlaying()) return true;
  return std::any_of(state_->oneShots.begin(), state_->oneShots.end(),
                     [&](const detail::Voice& v) { return core_->Sounding(v); });
}

bool AudioSource::IsClipPlaying() const { return core_->Sounding(state_->main); }

double AudioSource::Time() const { return core_->Time(state_->main); }

std::vector<AudioSource::Voice> AudioSource::Voices() const {
  std::vector<Voice> voices;
  // Sounding is checked before the clip is dereferenced, since an idle voice may hold none.
  if (core_->Sounding(state_->main)) voices.push_back({state_->main.clip->Name(), false, core_->Time(state_->main)});
  for (const detail::Voice& v : state_->oneShots) {
    if (core_->Sounding(v)) voices.push_back({v.clip->Name(), true, core_->Time(v)});
  }
  return voices;
}

std::vector<std::string> AudioSource::SoundingClips() const {
  std::vector<std::string> names;
  // The names can be moved out because Voices returns a fresh list. A clip sounding on two voices
  // appears twice.
  for (auto& v : Voices()) names.push_back(std::move(v.clip));
  return names;
}

}  // namespace engine
