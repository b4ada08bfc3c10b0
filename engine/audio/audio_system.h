#pragma once
// The game's audio output: one AudioSystem per running game, over OpenAL Soft.
//
// Modes:
//  - Device: the default (or named) output device. Without one it logs a line and
//    falls back to Loopback mixed on Update(), so the game runs the same.
//    Recording a run to a WAV file: point ALSOFT_CONF at a file holding
//        [general]
//        drivers=wave
//        [wave]
//        file=/tmp/run.wav
//    and leave ALSOFT_DRIVERS unset (it overrides the file's driver list).
//    ALSOFT_DRIVERS=null gives a silent real-time device instead.
//  - Loopback: no device at all; Render() pulls mixed samples on demand
//    (tests measure levels this way). Time advances only by rendering.
//  - None: no OpenAL. Every source keeps its state (clip, playing flag, volume,
//    time) and clips end after their length; Update(dt) advances the clock.
//
// All calls are made from the main thread. Sources, mixers and clips may outlive
// the system: once it is destroyed they carry on as in None mode.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"

namespace engine {

namespace detail {
class AudioCore;
}

enum class AudioMode { Device, Loopback, None };
std::string_view ToString(AudioMode mode);

struct AudioSettings {
  AudioMode mode = AudioMode::Device;
  std::string deviceName{};     // Device: empty for the default output
  int sampleRate = 48000;       // Loopback: mixing rate (stereo float)
  int maxVoices = 128;          // device voices (main and one-shot) at most; OpenAL Soft allows 255
  bool renderOnUpdate = false;  // Loopback: Update(dt) mixes and drops dt of samples (set on fallback)
};

struct ClipStartEvent {
  std::string_view source{};
  std::string_view clip{};
  bool oneShot = false;
};
using ClipStartListener = std::function<void(const ClipStartEvent&)>;

struct AudioStats {
  int sources = 0;          // live AudioSource objects
  int soundingVoices = 0;   // main clips and one-shots now sounding
  int oneShotVoices = 0;    // one-shot voices held (sounding or finished, not yet recycled)
  int deviceVoices = 0;     // OpenAL sources created (in use plus pooled)
  int buffers = 0;          // clips uploaded to the device
};

class AudioSystem {
 public:
  static constexpr int kChannels = 2;

  explicit AudioSystem(const AudioSettings& settings = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The mode in effect (after any fallback).
  AudioMode Mode() const;
  // Mixing rate of the output in Hz.
  int SampleRate() const;
  // Seconds of sound the output device has mixed so far (Device mode), negative when it
  // cannot tell; a run being recorded paces itself on it.
  double DeviceSeconds() const;

  std::shared_ptr<AudioSource> CreateSource(std::string name);

  // Global volume over every source, 0..1.
  void SetListenerVolume(float volume);
  float ListenerVolume() const;

  // Once per frame: recycles finished one-shots and applies mixer changes; in
  // None mode (and Loopback with renderOnUpdate) also advances time by dt.
  void Update(float deltaSeconds);

  // Mixes `frames` stereo frames, interleaved left/right. Loopback mixes for
  // real; the other modes return silence (None still advances its clock).
  std::vector<float> Render(std::size_t frames);
  void Render(std::span<float> interleavedStereo);

  // Called whenever a clip starts on any source (Play and PlayOneShot).
  int AddClipStartListener(ClipStartListener listener);
  void RemoveClipStartListener(int id);

  AudioStats Stats() const;
  // One line for the system, then one per source with what it is sounding.
  std::string DebugDump() const;

 private:
  std::shared_ptr<detail::AudioCore> core_;
};

}  // namespace engine
