#pragma once
// Internal to engine/audio: source state and the OpenAL side (device, context,
// voice pool, buffer cache). Public code uses AudioSystem and AudioSource.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_system.h"

namespace engine {

struct AudioSource::Token {};

namespace detail {

struct Stream;  // a compressed clip fed through a queue of small buffers

struct Voice {
  std::uint32_t al = 0;  // OpenAL source name; 0 when there is no OpenAL
  std::shared_ptr<Stream> stream;  // set while the voice streams a compressed clip
  AudioClipPtr clip;     // set while the voice holds a clip
  float scale = 1.0f;    // one-shot volume scale
  std::uint64_t serial = 0;
  // Clock kept without OpenAL.
  double position = 0.0;
  bool playing = false;
  // Asked to play a clip that is not ready yet (AudioClip::Pending): started on the
  // main thread by the first Update or Render after it lands, its time counting from then.
  bool waiting = false;
  // Values last handed to OpenAL, to skip redundant calls.
  float appliedGain = -1.0f;
  float appliedPitch = -1.0f;
};

struct SourceState {
  std::string name;
  AudioClipPtr clip;
  bool loop = false;
  float pitch = 1.0f;
  float volume = 1.0f;
  bool mute = false;
  AudioMixerPtr mixer;
  Voice main;
  std::vector<Voice> oneShots;
};

class AudioCore {
 public:
  explicit AudioCore(const AudioSettings& settings);
  ~AudioCore();
  AudioCore(const AudioCore&) = delete;
  AudioCore& operator=(const AudioCore&) = delete;

  AudioMode Mode() const { return mode_; }
  int SampleRate() const { return sampleRate_; }
  // Seconds of sound the output device has mixed since it opened (its own clock, which
  // lags the wall clock when the mixer falls behind); negative when it cannot tell
  // (no device, or OpenAL without ALC_SOFT_device_clock).
  double DeviceSeconds() const;
  // Closes OpenAL; sources carry on in None mode.
  void Shutdown();

  void Register(SourceState* state);
  void Unregister(SourceState* state);

  void SetClip(SourceState& s, AudioClipPtr clip);
  void SetLoop(SourceState& s, bool loop);
  void Apply(SourceState& s);  // gain and pitch of every voice of s
  void Play(SourceState& s);
  void PlayOneShot(SourceState& s, AudioClipPtr clip, float scale);
  void Stop(SourceState& s);
  bool Sounding(const Voice& v) const;
  double Time(const Voice& v) const;

  void SetListenerVolume(float volume);
  float ListenerVolume() const { return listenerVolume_; }
  void Update(float dt);
  void Render(std::span<float> out);

  int AddListener(ClipStartListener listener);
  void RemoveListener(int id);

  AudioStats Stats() const;
  std::string Dump() const;

 private:
  struct Al;  // OpenAL handles, defined in the .cpp

  bool OpenDevice(const AudioSettings& settings, std::string& why);
  bool OpenLoopback(int sampleRate, std::string& why);
  void InitContext();
  void MakeCurrent() const;
  bool HasAl() const { return al_ != nullptr; }

  std::uint32_t AcquireVoice();
  void ReleaseVoice(Voice& v);
  bool StartVoice(Voice& v, const SourceState& s);
  std::uint32_t BufferFor(const AudioClipPtr& clip);
  void PurgeBuffers();
  void Recycle(SourceState& s);
  bool StartStream(Voice& v, bool loop);
  void EndStream(Voice& v);
  void FeedStreams();  // refills the played buffers of every streaming voice
  void RecycleAll();
  bool StealOldestOneShot();
  float EffectiveGain(const SourceState& s) const;
  void ApplyVoice(Voice& v, const SourceState& s);
  void Advance(double seconds);
  void Fire(const SourceState& s, const AudioClip& clip, bool oneShot);
  void StartWaiting();  // voices whose clips have landed since the last call

  AudioMode mode_ = AudioMode::None;
  int sampleRate_ = 48000;
  int maxVoices_ = 128;
  bool renderOnUpdate_ = false;
  double pendingFrames_ = 0.0;
  float listenerVolume_ = 1.0f;
  bool warnedStolen_ = false;
  bool warnedDisconnect_ = false;
  std::uint64_t nextSerial_ = 1;
  std::unique_ptr<Al> al_;
  std::vector<SourceState*> sources_;
  std::vector<std::uint32_t> freeVoices_;
  int createdVoices_ = 0;
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    std::uint32_t al = 0;
  };
  std::unordered_map<std::uint64_t, Buffer> buffers_;
  std::vector<float> scratch_;
  std::map<int, ClipStartListener> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace detail
}  // namespace engine
