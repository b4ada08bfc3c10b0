#pragma once
// A named sound emitter: its own clip (Play/Stop, loop, pitch) plus any number of
// overlapping one-shots. Volume, pitch, mute and the output mixer apply to its
// own clip and its one-shots alike, including voices already sounding. Sources
// are made by AudioSystem::CreateSource.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace engine {

namespace detail {
class AudioCore;
struct SourceState;
}  // namespace detail

class AudioSource {
 public:
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 16.0f;

  struct Voice {
    std::string clip{};    // clip name
    bool oneShot = false;  // false: the source's own clip
    double time = 0.0;     // seconds into the clip
  };

  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  const std::string& Name() const;

  // A different clip stops the source's own clip (one-shots go on).
  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& Clip() const;
  void SetLoop(bool loop);
  bool Loop() const;
  // Playback rate, 1 = as recorded; clamped to kMinPitch..kMaxPitch.
  void SetPitch(float pitch);
  float Pitch() const;
  // 0..1 (clamped).
  void SetVolume(float volume);
  float Volume() const;
  // Silences without stopping: clips keep running and IsPlaying stays true.
  void SetMute(bool mute);
  bool Mute() const;
  // nullptr: straight to the listener.
  void SetOutputMixer(AudioMixerPtr mixer);
  const AudioMixerPtr& OutputMixer() const;

  // Starts the own clip from its beginning (restarting it if it sounds). A clip that is
  // not ready yet (AudioClip::Pending) starts from its beginning on the first
  // AudioSystem::Update or Render after it lands; until then the request counts as
  // playing (time 0), and Stop, SetClip or a new Play cancel it as they would a sound.
  // The same holds for one-shots.
  void Play();
  // Plays `clip` once on a voice of its own; earlier one-shots keep sounding.
  // The voice gain is the source volume times volumeScale (at least 0).
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
  // Stops the own clip and every one-shot of this source.
  void Stop();

  // True while the own clip or any one-shot sounds.
  bool IsPlaying() const;
  // True while the own clip sounds.
  bool IsClipPlaying() const;
  // Seconds into the own clip (0 when stopped).
  double Time() const;

  // What is sounding now: the own clip first, then one-shots oldest first.
  std::vector<Voice> Voices() const;
  std::vector<std::string> SoundingClips() const;

  struct Token;  // restricts construction to AudioSystem
  AudioSource(const Token&, std::shared_ptr<detail::AudioCore> core, std::string name);

 private:
  std::shared_ptr<detail::AudioCore> core_;
  std::unique_ptr<detail::SourceState> state_;
};

using AudioSourcePtr = std::shared_ptr<AudioSource>;

}  // namespace engine
