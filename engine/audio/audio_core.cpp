/*
 * Plays the clips of registered sources through OpenAL, on a sound device or on a loopback device
 * that mixes into memory, and falls back to a plain clock when neither opens. A source has one
 * main voice and a list of one-shots, and each voice borrows an OpenAL source id from a shared
 * pool. Play and PlayOneShot go through StartVoice, which attaches a cached buffer or, for a
 * compressed clip, queues small decoded ones. Update must run regularly: it refills streams, takes
 * back ended voices, sends gains and pitches, mixes the loopback and last starts voices whose
 * pending clips have landed.
 */
#include "engine/audio/audio_core.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <deque>
#include <cmath>
#include <cstdio>

#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"
#include "engine/core/stderr_to_log.h"

namespace engine::detail {

constexpr int kStreamBuffers = 4;            // queued per streaming voice
// Four buffers make 32768 frames, so 0.74 s at 44100 Hz and 0.68 s at 48000 Hz. FeedStreams has to
// come round again within that time or the voice runs dry; a higher pitch uses the queue up
// faster.
constexpr std::size_t kStreamFrames = 8192;  // frames a buffer: four hold about 0.75 s

// What one voice needs to play a compressed clip piece by piece. FillStreamBuffer decodes into the
// buffers, FeedStreams takes played ones back and fills them again, and EndStream deletes them.
struct Stream {
  std::unique_ptr<ClipStream> reader;
  std::array<ALuint, kStreamBuffers> buffers{};
  // Kept in step with the OpenAL queue: pushed when a buffer is filled for queueing, popped when
  // one is unqueued. Time relies on the front entry to turn an offset within the queue into a
  // place in the clip.
  std::deque<std::size_t> queuedStarts;  // clip frame each queued buffer starts at
  std::size_t nextFrame = 0;             // clip frame the next read starts at
  bool loop = false;
  bool floats = true;  // float buffers (AL_EXT_float32), else 16-bit
  std::vector<float> decoded;
  std::vector<std::int16_t> ints;
};

struct AudioCore::Al {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;  // set for a loopback device
  bool floatBuffers = false;
  bool directChannels = false;
  bool disconnectExt = false;
  bool Loopback() const { return render != nullptr; }
};

namespace {

// Half a stream buffer. The mixing loops call FeedStreams before each chunk, so streams are
// refilled while a long stretch is mixed.
constexpr std::size_t kRenderChunk = 4096;  // frames per alcRenderSamplesSOFT call

// Both numbers are passed whatever the format uses, since printf ignores surplus arguments. The
// text is cut at 63 characters.
std::string Format(const char* fmt, double a, double b = 0.0) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

}  // namespace

// Tries the modes in falling order: Device, then Loopback, then None, each failure leaving its
// reason in `why`. The mode kept in mode_ is therefore the one that opened, which may differ from
// the one asked for.
AudioCore::AudioCore(const AudioSettings& settings)
    : mode_(settings.mode),
      sampleRate_(settings.sampleRate),
      maxVoices_(std::clamp(settings.maxVoices, 1, 255)),
      renderOnUpdate_(settings.renderOnUpdate) {
  if (sampleRate_ < 8000 || sampleRate_ > 192000) {
    log::Warning("audio: sample rate " + std::to_string(sampleRate_) + " Hz is outside 8000..192000; using 48000");
    sampleRate_ = 48000;
  }
  std::string why;
  if (mode_ == AudioMode::Device) {
    bool opened = false;
    {
      // OpenAL and the system's sound libraries (ALSA) report a missing card on stderr,
      // a dozen lines a player has no use for: they go to the log file.
      log::StderrToLogFile quiet("sound library: ");
      opened = OpenDevice(settings, why);
    }
    if (opened) return;
    log::ToFile("audio: no output device (" + why + "); mixing offline without sound");
    log::Info("no sound device: playing silently");
    mode_ = AudioMode::Loopback;
    // No device clock pulls samples in this mode, so Update has to mix by itself or the voices
    // would stand still until someone called Render.
    renderOnUpdate_ = true;
  }
  if (mode_ == AudioMode::Loopback) {
    if (OpenLoopback(sampleRate_, why)) return;
    log::Warning("audio: cannot mix offline (" + why + "); running without sound");
    mode_ = AudioMode::None;
  }
}

AudioCore::~AudioCore() { Shutdown(); }

// The device's own clock in seconds, or -1 when there is no real output device or it offers no
// such clock. The clock counts nanoseconds: 1500000000 gives 1.5.
double AudioCore::DeviceSeconds() const {
  if (mode_ != AudioMode::Device || !al_ || !al_->device || al_->Loopback()) return -1.0;
  if (!alcIsExtensionPresent(al_->device, "ALC_SOFT_device_clock")) return -1.0;
  static const auto get =
      reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
  if (!get) return -1.0;
  ALCint64SOFT ns = 0;
  get(al_->device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
  return static_cast<double>(ns) * 1e-9;
}

// al_ is set only once both device and context exist, so a failure leaves nothing behind but the
// reason in `why`. An empty device name opens the default device.
bool AudioCore::OpenDevice(const AudioSettings& settings, std::string& why) {
  const char* name = settings.deviceName.empty() ? nullptr : settings.deviceName.c_str();
  ALCdevice* device = alcOpenDevice(name);
  if (!device) {
    why = name ? "cannot open '" + settings.deviceName + "'" : "cannot open the default device";
    return false;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    why = "cannot create a context on it";
    alcCloseDevice(device);
    return false;
  }
  al_ = std::make_unique<Al>();
  al_->device = device;
  al_->context = context;
  InitContext();
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  // The context is created without asking for a rate, so the device's own rate replaces the one
  // from the settings.
  if (rate > 0) sampleRate_ = rate;
  const ALCchar* opened = alcGetString(device, ALC_DEVICE_SPECIFIER);
  log::Info("audio: output '" + std::string(opened ? opened : "?") + "' at " + std::to_string(sampleRate_) + " Hz");
  return true;
}

// Opens a device that produces sound only when alcRenderSamplesSOFT is called. The entry points
// belong to an extension and are looked up at run time; without all three the mode cannot be used.
bool AudioCore::OpenLoopback(int sampleRate, std::string& why) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    why = "OpenAL lacks ALC_SOFT_loopback";
    return false;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) {
    why = "ALC_SOFT_loopback entry points missing";
    return false;
  }
  ALCdevice* device = open(nullptr);
  if (!device) {
    why = "cannot open a loopback device";
    return false;
  }
  if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    why = "stereo float at " + std::to_string(sampleRate) + " Hz is not supported";
    alcCloseDevice(device);
    return false;
  }
  // Exact levels for measurement: no limiter, no HRTF.
  std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate};
  if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter")) {
    attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  }
  // OpenAL reads the attributes as key and value pairs up to a terminating zero.
  attrs.push_back(0);
  ALCcontext* context = alcCreateContext(device, attrs.data());
  if (!context) {
    why = "cannot create a loopback context";
    alcCloseDevice(device);
    return false;
  }
  al_ = std::make_unique<Al>();
  al_->device = device;
  al_->context = context;
  // A set render pointer is also what makes Loopback() true.
  al_->render = render;
  InitContext();
  return true;
}

// Needs al_ with its device and context filled in. The context is made current first, because the
// al* queries and settings below act on the current context.
void AudioCore::InitContext() {
  alcMakeContextCurrent(al_->context);
  al_->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  al_->directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
  al_->disconnectExt = alcIsExtensionPresent(al_->device, "ALC_EXT_disconnect") == ALC_TRUE;
  alDistanceModel(AL_NONE);  // sources are not placed in space
  alListenerf(AL_GAIN, listenerVolume_);
}

void AudioCore::MakeCurrent() const {
  // Several systems may exist in one process (tests); calls go to the right one.
  if (al_ && alcGetCurrentContext() != al_->context) alcMakeContextCurrent(al_->context);
}

// Takes OpenAL down in dependency order: voices let go of their buffers, sources are deleted, then
// buffers, then the context and last the device. Voices that were playing keep their clip and
// position, so Advance can carry them on. A second call finds no al_ and does nothing more.
void AudioCore::Shutdown() {
  if (!al_) {
    mode_ = AudioMode::None;
    return;
  }
  MakeCurrent();
  // Hand every voice over to the clock kept without OpenAL.
  for (SourceState* s : sources_) {
    auto detach = [&](Voice& v) {
      if (!v.al) return;
      // Both are read before EndStream and alSourceStop, which would reset the state and offset
      // they are worked out from.
      bool playing = Sounding(v);
      double time = Time(v);
      EndStream(v);
      alSourceStop(v.al);
      alSourcei(v.al, AL_BUFFER, 0);
      freeVoices_.push_back(v.al);
      v.al = 0;
      v.playing = playing;
      v.position = time;
    };
    detach(s->main);
    for (Voice& v : s->oneShots) detach(v);
  }
  // By now the pool holds the idle sources as well as those just taken from voices, so this one
  // call deletes them together.
  if (!freeVoices_.empty()) alDeleteSources(static_cast<ALsizei>(freeVoices_.size()), freeVoices_.data());
  freeVoices_.clear();
  createdVoices_ = 0;
  for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer.al);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(al_->context);
  alcCloseDevice(al_->device);
  al_.reset();
  mode_ = AudioMode::None;
}

void AudioCore::Register(SourceState* state) { sources_.push_back(state); }

// Stop leaves the main voice its OpenAL source for the next Play, so ReleaseVoice must hand it
// back to the pool here. sources_ holds plain pointers: a state has to be unregistered before it
// is destroyed.
void AudioCore::Unregister(SourceState* state) {
  Stop(*state);
  ReleaseVoice(state->main);
  std::erase(sources_, state);
}

// Setting the clip the source already has changes nothing, so it sounds on. Another clip silences
// the main voice and waits for Play; one-shots hold their own clips and go on.
void AudioCore::SetClip(SourceState& s, AudioClipPtr clip) {
  if (clip == s.clip) return;
  if (s.main.clip) {
    if (HasAl() && s.main.al) {
      MakeCurrent();
      alSourceStop(s.main.al);
      alSourcei(s.main.al, AL_BUFFER, 0);
    }
    s.main.clip.reset();
    s.main.playing = false;
    s.main.waiting = false;
  }
  s.clip = std::move(clip);
}

// A stream sees the change when its next buffer is filled, so up to four buffers already queued
// still play as they were decoded. s.loop is stored in either case, for the next StartVoice and
// for Advance.
void AudioCore::SetLoop(SourceState& s, bool loop) {
  s.loop = loop;
  if (s.main.stream) {
    s.main.stream->loop = loop;  // a stream loops by reading from the start again
  } else if (HasAl() && s.main.al) {
    MakeCurrent();
    alSourcei(s.main.al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
}

float AudioCore::EffectiveGain(const SourceState& s) const {
  if (s.mute) return 0.0f;
  return s.volume * (s.mixer ? s.mixer->Gain() : 1.0f);
}

// Sends gain and pitch only when they differ from what was last sent, so calling it every frame is
// cheap. Volume 0.5, mixer gain 0.8 and one-shot scale 0.5 give 0.2. The caller must have made the
// context current.
void AudioCore::ApplyVoice(Voice& v, const SourceState& s) {
  if (!v.al) return;
  float gain = EffectiveGain(s) * v.scale;
  if (gain != v.appliedGain) {
    alSourcef(v.al, AL_GAIN, gain);
    v.appliedGain = gain;
  }
  if (s.pitch != v.appliedPitch) {
    alSourcef(v.al, AL_PITCH, s.pitch);
    v.appliedPitch = s.pitch;
  }
}

void AudioCore::Apply(SourceState& s) {
  if (!HasAl()) return;
  MakeCurrent();
  ApplyVoice(s.main, s);
  for (Voice& v : s.oneShots) ApplyVoice(v, s);
}

// Finds a source in order of increasing harm: an idle one, a new one while under the limit, one
// freed by recycling ended one-shots, and last the oldest one-shot's. Returns 0 when nothing can
// be had. Recycling and cutting erase from the one-shot lists, so callers must not hold references
// into them.
std::uint32_t AudioCore::AcquireVoice() {
  auto pop = [&] {
    std::uint32_t id = freeVoices_.back();
    freeVoices_.pop_back();
    return id;
  };
  if (!freeVoices_.empty()) return pop();
  if (createdVoices_ < maxVoices_) {
    // Clears any earlier error, so that the check below speaks of alGenSources alone. The same is
    // done before other checked calls in this file.
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() == AL_NO_ERROR && id != 0) {
      ++createdVoices_;
      // Placed on the listener without rolloff, so a clip's level depends on gain alone.
      alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
      alSourcef(id, AL_MAX_GAIN, 16.0f);  // mixers may raise a source above 1
      return id;
    }
    // Lowering the limit also keeps later calls from trying again: if creation fails after 64
    // sources, the limit becomes 64.
    maxVoices_ = createdVoices_;  // the device's own limit
  }
  RecycleAll();
  if (!freeVoices_.empty()) return pop();
  if (StealOldestOneShot()) return pop();
  log::Warning("audio: all " + std::to_string(createdVoices_) + " voices are busy; clip not played");
  return 0;
}

// Puts the source back into the pool with no buffer attached, since an attached buffer could not
// be deleted later. The cleared clip is also the mark by which Recycle removes the voice from the
// list.
void AudioCore::ReleaseVoice(Voice& v) {
  EndStream(v);
  if (HasAl() && v.al) {
    MakeCurrent();
    alSourceStop(v.al);
    alSourcei(v.al, AL_BUFFER, 0);
    freeVoices_.push_back(v.al);
  }
  v.al = 0;
  v.clip.reset();
  v.playing = false;
  v.waiting = false;
  v.position = 0.0;
}

// Serials rise with each request, so the lowest one across all sources is the oldest. Main voices
// are not considered. The warning is logged once, however often this happens.
bool AudioCore::StealOldestOneShot() {
  SourceState* owner = nullptr;
  std::size_t index = 0;
  for (SourceState* s : sources_) {
    for (std::size_t i = 0; i < s->oneShots.size(); ++i) {
      if (!owner || s->oneShots[i].serial < owner->oneShots[index].serial) {
        owner = s;
        index = i;
      }
    }
  }
  if (!owner) return false;
  if (!warnedStolen_) {
    log::Warning("audio: more than " + std::to_string(createdVoices_) + " voices; the oldest one-shots are cut");
    warnedStolen_ = true;
  }
  ReleaseVoice(owner->oneShots[index]);
  owner->oneShots.erase(owner->oneShots.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// Uploads a clip once and lets all voices playing it share the buffer, found again by clip id. The
// cache does not keep the clip alive, which is how PurgeBuffers can tell it is no longer used.
// Returns 0 on failure and caches nothing, so the next play tries again.
std::uint32_t AudioCore::BufferFor(const AudioClipPtr& clip) {
  auto it = buffers_.find(clip->Id());
  if (it != buffers_.end()) return it->second.al;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    log::Error("audio: cannot create a buffer for clip '" + clip->Name() + "'");
    return 0;
  }
  const bool stereo = clip->Channels() == 2;
  if (clip->Format() == SampleFormat::Float32 && al_->floatBuffers) {
    auto data = clip->FloatSamples();
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, data.data(),
                 static_cast<ALsizei>(data.size_bytes()), clip->SampleRate());
  } else if (clip->Format() == SampleFormat::Float32) {
    auto data = clip->FloatSamples();
    std::vector<std::int16_t> ints(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
      // Clamped first, because a value beyond full scale would not fit 16 bits: 0.5 becomes 16384,
      // and 1.5 becomes 32767 just as 1.0 does.
      ints[i] = static_cast<std::int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
    }
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, ints.data(),
                 static_cast<ALsizei>(ints.size() * sizeof(std::int16_t)), clip->SampleRate());
  } else {
    auto data = clip->Int16Samples();
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 static_cast<ALsizei>(data.size_bytes()), clip->SampleRate());
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    log::Error("audio: cannot upload clip '" + clip->Name() + "'");
    return 0;
  }
  buffers_[clip->Id()] = Buffer{clip, buffer};
  return buffer;
}

void AudioCore::PurgeBuffers() {
  // A clip nobody holds any more plays on no voice (voices hold their clips).
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.al);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Starts v.clip from its beginning; the clip must be set and ready. A voice counts as a one-shot
// when it is not the source's own main voice, and one-shots do not loop. Without OpenAL, setting
// position and playing is all it takes, as Advance does the rest. On false the voice is not
// playing, but it may still own a source that the caller keeps or releases.
bool AudioCore::StartVoice(Voice& v, const SourceState& s) {
  const bool oneShot = &v != &s.main;
  v.position = 0.0;
  v.playing = true;
  // Makes ApplyVoice send both values: a source from the pool still carries the gain and pitch of
  // its previous user.
  v.appliedGain = -1.0f;
  v.appliedPitch = -1.0f;
  if (!HasAl()) return true;
  // Checked after the return above, because without OpenAL a length is enough to time the voice.
  if (!v.clip->HoldsSamples()) {
    log::Error("audio: clip '" + v.clip->Name() + "' holds only its length; nothing to play on '" + s.name + "'");
    v.playing = false;
    return false;
  }
  MakeCurrent();
  if (!v.al) v.al = AcquireVoice();
  if (!v.al) {
    v.playing = false;
    return false;
  }
  if (v.clip->Compressed()) {
    if (!StartStream(v, !oneShot && s.loop)) {
      v.playing = false;
      return false;
    }
  } else {
    // The main voice may have streamed its previous clip, and that queue must be gone before a
    // single buffer is attached.
    EndStream(v);
    std::uint32_t buffer = BufferFor(v.clip);
    if (!buffer) {
      v.playing = false;
      return false;
    }
    alGetError();
    // OpenAL refuses to change the buffer of a playing source, so it is stopped first.
    alSourceStop(v.al);
    alSourcei(v.al, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.al, AL_LOOPING, !oneShot && s.loop ? AL_TRUE : AL_FALSE);
  }
  if (al_->directChannels) {
    alSourcei(v.al, AL_DIRECT_CHANNELS_SOFT, v.clip->Channels() == 2 ? AL_TRUE : AL_FALSE);
  }
  // Before alSourcePlay, so that the first samples already have the right level and pitch.
  ApplyVoice(v, s);
  alSourcePlay(v.al);
  if (alGetError() != AL_NO_ERROR) {
    log::Error("audio: cannot start clip '" + v.clip->Name() + "' on '" + s.name + "'");
    v.playing = false;
    return false;
  }
  return true;
}

// Starts the source's own clip, or starts it again from 0 when it is sounding. A pending clip only
// marks the main voice as waiting, and StartWaiting plays it once it has landed. The start is
// signalled last, when the state is complete, since a listener may act on this source.
void AudioCore::Play(SourceState& s) {
  if (!s.clip) return;
  if (!s.clip->Ready()) {
    // What the own clip sounded stops now, as a restart would; one-shots go on.
    EndStream(s.main);
    if (HasAl() && s.main.al) {
      MakeCurrent();
      alSourceStop(s.main.al);
      alSourcei(s.main.al, AL_BUFFER, 0);
    }
    s.main.playing = false;
    s.main.position = 0.0;
    s.main.clip = s.clip;
    s.main.scale = 1.0f;
    s.main.serial = nextSerial_++;
    s.main.waiting = true;
    return;
  }
  s.main.waiting = false;
  s.main.clip = s.clip;
  s.main.scale = 1.0f;
  s.main.serial = nextSerial_++;
  if (!StartVoice(s.main, s)) {
    // Without a clip the voice no longer counts as sounding. Its OpenAL source stays with it for
    // the next try.
    s.main.clip.reset();
    return;
  }
  Fire(s, *s.clip, false);
}

// Plays a clip over whatever the source is sounding. A pending clip joins the list as waiting and
// takes no OpenAL source until it has landed.
void AudioCore::PlayOneShot(SourceState& s, AudioClipPtr clip, float scale) {
  if (!clip) return;
  Recycle(s);
  // Built outside the list: StartVoice may recycle or cut one-shots of this very source, which
  // would move list elements under it.
  Voice v;
  v.clip = std::move(clip);
  v.scale = scale >= 0.0f ? scale : 0.0f;  // also catches NaN
  v.serial = nextSerial_++;
  if (!v.clip->Ready()) {
    v.waiting = true;
    s.oneShots.push_back(std::move(v));
    return;
  }
  if (!StartVoice(v, s)) {
    ReleaseVoice(v);
    return;
  }
  s.oneShots.push_back(std::move(v));
  Fire(s, *s.oneShots.back().clip, true);
}

// Silences the main voice and all one-shots, and drops requests still waiting for their clips. The
// main voice keeps its OpenAL source, while those of the one-shots go back to the pool.
void AudioCore::Stop(SourceState& s) {
  EndStream(s.main);
  if (s.main.clip) {
    if (HasAl() && s.main.al) {
      MakeCurrent();
      alSourceStop(s.main.al);
      alSourcei(s.main.al, AL_BUFFER, 0);
    }
    s.main.clip.reset();
    s.main.playing = false;
    s.main.waiting = false;
    s.main.position = 0.0;
  }
  for (Voice& v : s.oneShots) ReleaseVoice(v);
  s.oneShots.clear();
}

// A paused voice counts as sounding, and so does a waiting one, which keeps Recycle from dropping
// a one-shot before its clip has landed. Without OpenAL the playing flag kept by Advance decides.
bool AudioCore::Sounding(const Voice& v) const {
  if (!v.clip) return false;
  if (v.waiting) return true;  // asked to play: it sounds as soon as it can
  if (!HasAl()) return v.playing;
  if (!v.al) return false;
  MakeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(v.al, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) return true;
  // A stream that ran dry between two refills still has its buffers queued.
  ALint queued = 0;
  if (v.stream) alGetSourcei(v.al, AL_BUFFERS_QUEUED, &queued);
  return queued > 0;
}

double AudioCore::Time(const Voice& v) const {
  if (v.waiting || !Sounding(v)) return 0.0;
  if (!HasAl()) return v.position;
  if (v.stream) {
    ALint offset = 0;
    // The offset counts from the start of the first buffer still queued, hence the front start. In
    // a looping clip of 20000 frames, a buffer starting at 16384 with offset 5000 gives 21384,
    // which wraps to frame 1384.
    alGetSourcei(v.al, AL_SAMPLE_OFFSET, &offset);
    const std::size_t frames = std::max<std::size_t>(v.clip->Frames(), 1);
    const std::size_t start = v.stream->queuedStarts.empty() ? 0 : v.stream->queuedStarts.front();
    return static_cast<double>((start + static_cast<std::size_t>(std::max(offset, 0))) % frames) /
           v.clip->SampleRate();
  }
  ALfloat seconds = 0.0f;
  alGetSourcef(v.al, AL_SEC_OFFSET, &seconds);
  return seconds;
}

// --- streaming ------------------------------------------------------------------------

namespace {

// Decodes the next buffer's worth into `buffer`, from the start again at the end of a
// looping clip. False at the end of a clip that does not loop.
bool FillStreamBuffer(Stream& st, ALuint buffer) {
  const AudioClip& clip = st.reader->clip();
  const auto channels = static_cast<std::size_t>(clip.Channels());
  st.decoded.resize(kStreamFrames * channels);
  const std::size_t start = st.nextFrame;
  std::size_t got = 0;
  // A short looping clip may go round several times in one buffer: 3000 frames fill it as 3000,
  // 3000 and 2192, leaving nextFrame at 2192.
  while (got < kStreamFrames) {
    const std::size_t n = st.reader->Read(st.decoded.data() + got * channels, kStreamFrames - got);
    got += n;
    st.nextFrame += n;
    if (n > 0) continue;
    // nextFrame is still 0 here when nothing could be read since the last rewind; going on would
    // then rewind forever.
    if (!st.loop || st.nextFrame == 0) break;  // the end (or an empty clip)
    st.reader->Rewind();
    st.nextFrame = 0;
  }
  if (got == 0) return false;
  const ALenum format = channels == 2 ? (st.floats ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_STEREO16)
                                      : (st.floats ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_MONO16);
  if (st.floats) {
    alBufferData(buffer, format, st.decoded.data(), static_cast<ALsizei>(got * channels * sizeof(float)),
                 clip.SampleRate());
  } else {
    st.ints.resize(got * channels);
    for (std::size_t i = 0; i < st.ints.size(); ++i)
      st.ints[i] = static_cast<std::int16_t>(std::lround(std::clamp(st.decoded[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(buffer, format, st.ints.data(), static_cast<ALsizei>(st.ints.size() * sizeof(std::int16_t)),
                 clip.SampleRate());
  }
  // When the previous buffer ended exactly at the end of a looping clip, `start` equals the clip's
  // length, and the remainder makes it 0.
  st.queuedStarts.push_back(start % std::max<std::size_t>(clip.Frames(), 1));
  return true;
}

}  // namespace

// Fills and queues the first buffers on v.al, which must already be set; StartVoice then starts
// the playing. A clip shorter than the queue uses fewer buffers: 10000 frames without loop fill
// one with 8192 and one with 1808. The unused ones are still deleted by EndStream.
bool AudioCore::StartStream(Voice& v, bool loop) {
  EndStream(v);
  auto st = std::make_shared<Stream>();
  st->reader = ClipStream::Open(v.clip);
  if (!st->reader) return false;
  st->loop = loop;
  st->floats = al_->floatBuffers;
  alGetError();
  alGenBuffers(kStreamBuffers, st->buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    log::Error("audio: cannot create stream buffers for clip '" + v.clip->Name() + "'");
    return false;
  }
  alSourceStop(v.al);
  // A source holding a single buffer does not accept queued ones, so it is emptied first.
  alSourcei(v.al, AL_BUFFER, 0);
  // With OpenAL's own looping, queued buffers would not be reported as processed and FeedStreams
  // would get none back.
  alSourcei(v.al, AL_LOOPING, AL_FALSE);
  for (ALuint b : st->buffers) {
    if (!FillStreamBuffer(*st, b)) break;
    alSourceQueueBuffers(v.al, 1, &b);
  }
  v.stream = std::move(st);
  return true;
}

// The buffers have to come off the source before they are deleted, as OpenAL refuses to delete one
// in use. Does nothing for a voice without a stream.
void AudioCore::EndStream(Voice& v) {
  if (!v.stream) return;
  if (HasAl()) {
    MakeCurrent();
    if (v.al) {
      alSourceStop(v.al);
      alSourcei(v.al, AL_BUFFER, 0);
    }
    alDeleteBuffers(kStreamBuffers, v.stream->buffers.data());
  }
  v.stream.reset();
}

// Takes back the buffers each stream has played and queues them again with the next part of the
// clip.
void AudioCore::FeedStreams() {
  auto feed = [](Voice& v) {
    if (!v.stream || !v.al) return;
    Stream& st = *v.stream;
    ALint processed = 0;
    alGetSourcei(v.al, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint b = 0;
      alSourceUnqueueBuffers(v.al, 1, &b);
      if (!st.queuedStarts.empty()) st.queuedStarts.pop_front();
      // At the end of a clip that does not loop the buffer is left out of the queue. The queue
      // thus runs empty, which is how Sounding learns that the stream is over.
      if (FillStreamBuffer(st, b)) alSourceQueueBuffers(v.al, 1, &b);
    }
    // Refilled after running dry: carry on.
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(v.al, AL_SOURCE_STATE, &state);
    alGetSourcei(v.al, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0 && v.playing) alSourcePlay(v.al);
  };
  for (SourceState* s : sources_) {
    feed(s->main);
    for (Voice& v : s->oneShots) feed(v);
  }
}

// Drops ended one-shots in two steps: ReleaseVoice clears the clip, then voices without one are
// erased. An ended main voice is left alone and keeps its source.
void AudioCore::Recycle(SourceState& s) {
  for (Voice& v : s.oneShots) {
    if (!Sounding(v)) ReleaseVoice(v);
  }
  std::erase_if(s.oneShots, [](const Voice& v) { return !v.clip; });
}

void AudioCore::RecycleAll() {
  for (SourceState* s : sources_) Recycle(*s);
}

// The clock that stands in for OpenAL. With a 2 s clip at 1.9 s, a step of 0.25 s at pitch 2
// reaches 2.4: a loop goes on at 0.4, anything else ends. The length check keeps an empty looping
// clip from a remainder by zero.
void AudioCore::Advance(double seconds) {
  for (SourceState* s : sources_) {
    auto step = [&](Voice& v, bool loop) {
      if (!v.playing || !v.clip) return;
      v.position += seconds * s->pitch;
      const double length = v.clip->LengthSeconds();
      if (v.position < length) return;
      if (loop && length > 0.0) {
        v.position = std::fmod(v.position, length);
      } else {
        v.playing = false;
        v.position = 0.0;
      }
    };
    step(s->main, s->loop);
    for (Voice& v : s->oneShots) step(v, false);
  }
}

// Starts the voices whose pending clips have landed since the last call, and signals them together
// at the end.
void AudioCore::StartWaiting() {
  struct Started {
    std::string source, clip;
    bool oneShot;
  };
  std::vector<Started> started;
  auto landed = [](const Voice& v) { return v.waiting && v.clip && v.clip->Ready(); };
  for (SourceState* s : sources_) {
    if (landed(s->main)) {
      s->main.waiting = false;
      // An empty clip could not be made: the request is dropped.
      if (s->main.clip->Frames() > 0 && StartVoice(s->main, *s)) {
        started.push_back({s->name, s->main.clip->Name(), false});
      } else {
        EndStream(s->main);
        s->main.clip.reset();
        s->main.playing = false;
      }
    }
    if (std::none_of(s->oneShots.begin(), s->oneShots.end(), landed)) continue;
    // Taken out first: starting a voice may recycle or cut one-shots of any source.
    std::vector<Voice> ready;
    for (Voice& v : s->oneShots) {
      if (landed(v)) ready.push_back(std::move(v));
    }
    // Moving a voice out leaves its clip null, so this removes just the ones taken; those still
    // waiting stay.
    std::erase_if(s->oneShots, [](const Voice& v) { return !v.clip; });
    for (Voice& v : ready) {
      v.waiting = false;
      if (v.clip->Frames() > 0 && StartVoice(v, *s)) {
        started.push_back({s->name, v.clip->Name(), true});
        s->oneShots.push_back(std::move(v));
      } else {
        ReleaseVoice(v);
      }
    }
  }
  // After the walk: a listener may create or stop sources.
  if (listeners_.empty()) return;
  // A copy, so that a listener may add or remove listeners while the events go out.
  auto listeners = listeners_;
  for (const Started& e : started) {
    for (auto& [id, fn] : listeners) fn(ClipStartEvent{e.source, e.clip, e.oneShot});
  }
}

// The value is stored even without OpenAL, for Dump. NaN is turned away first because std::clamp
// would let it through.
void AudioCore::SetListenerVolume(float volume) {
  if (std::isnan(volume)) {
    log::Warning("audio: listener volume NaN ignored");
    return;
  }
  listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (HasAl()) {
    MakeCurrent();
    alListenerf(AL_GAIN, listenerVolume_);
  }
}

void AudioCore::Update(float dt) {
  const double seconds = dt > 0.0f ? dt : 0.0;  // also catches NaN
  if (!HasAl()) {
    Advance(seconds);
    RecycleAll();
    StartWaiting();
    return;
  }
  MakeCurrent();
  // Comes before RecycleAll: a finished stream counts as sounding until its last played buffers
  // are unqueued here.
  FeedStreams();
  RecycleAll();
  for (SourceState* s : sources_) Apply(*s);
  // After RecycleAll, so that a clip held only by a one-shot that has just ended loses its buffer
  // in the same frame.
  PurgeBuffers();
  if (al_->Loopback() && renderOnUpdate_) {
    // The fraction of a frame is carried over so that time does not drift: 0.0167 s at 48000 Hz is
    // 801.6 frames, so 801 are mixed now and 802 next time.
    pendingFrames_ += seconds * sampleRate_;
    auto frames = static_cast<std::size_t>(pendingFrames_);
    pendingFrames_ -= static_cast<double>(frames);
    scratch_.resize(kRenderChunk * AudioSystem::kChannels);
    while (frames > 0) {
      std::size_t n = std::min(frames, kRenderChunk);
      // A long step can use more than a stream has queued: one second at 48000 Hz takes 48000
      // frames, against 32768 in four buffers. The mixed samples go to scratch_ and are dropped;
      // mixing them is what moves the voices on.
      FeedStreams();
      al_->render(al_->device, scratch_.data(), static_cast<ALCsizei>(n));
      frames -= n;
    }
  }
  if (!al_->Loopback() && al_->disconnectExt && !warnedDisconnect_) {
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(al_->device, ALC_CONNECTED, 1, &connected);
    if (!connected) {
      log::Warning("audio: the output device was disconnected");
      warnedDisconnect_ = true;
    }
  }
  StartWaiting();  // after this frame's mixing: a landed clip's time counts from now
}

// Mixes the next stretch of sound into `out`, interleaved, and fills it with silence unless a
// loopback device is open. Without OpenAL it moves the clock on by the same length; a real device
// runs on its own time. Landed clips are started first, so they are heard from the beginning of
// this stretch.
void AudioCore::Render(std::span<float> out) {
  StartWaiting();
  const std::size_t frames = out.size() / AudioSystem::kChannels;
  if (!HasAl() || !al_->Loopback()) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (!HasAl()) Advance(static_cast<double>(frames) / sampleRate_);
    return;
  }
  MakeCurrent();
  for (SourceState* s : sources_) Apply(*s);
  for (std::size_t done = 0; done < frames;) {
    std::size_t n = std::min(frames - done, kRenderChunk);
    FeedStreams();
    al_->render(al_->device, out.data() + done * AudioSystem::kChannels, static_cast<ALCsizei>(n));
    done += n;
  }
  // Clears what is left when `out` does not hold a whole number of frames: with two channels, 9
  // floats take 4 frames and the last float becomes 0.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * AudioSystem::kChannels), out.end(), 0.0f);
}

// Returns the id that RemoveListener needs. Ids count upward and are not handed out again.
int AudioCore::AddListener(ClipStartListener listener) {
  int id = nextListenerId_++;
  listeners_[id] = std::move(listener);
  return id;
}

void AudioCore::RemoveListener(int id) { listeners_.erase(id); }

// Since the calls run over a copy, a listener removed by another during an event may still receive
// that event.
void AudioCore::Fire(const SourceState& s, const AudioClip& clip, bool oneShot) {
  if (listeners_.empty()) return;
  auto listeners = listeners_;  // a listener may remove itself
  const ClipStartEvent event{s.name, clip.Name(), oneShot};
  for (auto& [id, fn] : listeners) fn(event);
}

// soundingVoices includes voices waiting for their clips. oneShotVoices counts the whole lists, so
// also ended ones not yet recycled, and deviceVoices counts created sources, idle or not.
AudioStats AudioCore::Stats() const {
  AudioStats stats;
  stats.sources = static_cast<int>(sources_.size());
  for (const SourceState* s : sources_) {
    stats.soundingVoices += Sounding(s->main) ? 1 : 0;
    for (const Voice& v : s->oneShots) stats.soundingVoices += Sounding(v) ? 1 : 0;
    stats.oneShotVoices += static_cast<int>(s->oneShots.size());
  }
  stats.deviceVoices = createdVoices_;
  stats.buffers = static_cast<int>(buffers_.size());
  return stats;
}

// One summary line, then one line per source with its sounding voices as position and length, or
// "silent" when there are none.
std::string AudioCore::Dump() const {
  const AudioStats stats = Stats();
  std::string out = "audio: " + std::string(ToString(mode_)) + ", " + std::to_string(sampleRate_) +
                    " Hz, listener " + Format("%.2f", listenerVolume_) + ", " + std::to_string(stats.sources) +
                    " sources, " + std::to_string(stats.soundingVoices) + " voices sounding\n";
  for (const SourceState* s : sources_) {
    out += "  '" + s->name + "' volume " + Format("%.2f", s->volume) + " pitch " + Format("%.2f", s->pitch);
    if (s->mute) out += " muted";
    if (s->mixer) out += " mixer " + s->mixer->Name() + Format(" (%.1f dB)", AudioMixer::GainToDecibels(s->mixer->Gain()));
    out += ":";
    bool any = false;
    auto voice = [&](const Voice& v, const char* kind) {
      if (!Sounding(v)) return;
      any = true;
      if (v.waiting) {
        out += std::string(" ") + kind + " '" + v.clip->Name() + "' waiting for its samples";
        return;
      }
      out += std::string(" ") + kind + " '" + v.clip->Name() + "' " + Format("%.2f/%.2f s", Time(v), v.clip->LengthSeconds());
    };
    voice(s->main, s->loop ? "loop" : "clip");
    for (const Voice& v : s->oneShots) voice(v, "one-shot");
    if (!any) out += " silent";
    out += "\n";
  }
  return out;
}

}  // namespace engine::detail
