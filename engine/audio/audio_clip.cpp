/*
 * Makes sound clips from raw samples, sound files or encoded bytes, and hands compressed ones out
 * again piece by piece. Factories that take outside data validate it first, so a finished clip has
 * a channel count and rate that later divisions can rely on. libsndfile decodes and encodes,
 * either on a path or through callbacks over a byte vector. A pending clip is filled by Land,
 * whose final flag store publishes the other fields to threads that test Ready. ClipStream holds
 * on to its clip because the decoder reads the clip's bytes in place.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_stream.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <stdexcept>

#include "engine/core/log.h"

namespace engine {

// The type is complete in this source file alone, so code elsewhere cannot build one, while
// std::make_shared can still reach the public constructor that asks for it.
struct AudioClip::Token {};

namespace {

std::atomic<std::uint64_t> g_nextClipId{1};

// Throws std::invalid_argument on a bad shape. The channel test has to come first, since a count
// of 0 would make the remainder below divide by zero. Five stereo samples leave 5 % 2 = 1 and are
// refused; an empty vector passes and gives a clip of no frames.
void CheckShape(const std::string& name, int channels, int sampleRate, std::size_t samples) {
  if (channels != 1 && channels != 2) {
    throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(channels) +
                                " channels; only 1 or 2 are supported");
  }
  if (sampleRate < 1000 || sampleRate > 384000) {
    throw std::invalid_argument("AudioClip '" + name + "': sample rate " + std::to_string(sampleRate) +
                                " Hz is outside 1000..384000");
  }
  if (samples % static_cast<std::size_t>(channels) != 0) {
    throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(samples) +
                                " samples is not a whole number of " + std::to_string(channels) +
                                "-channel frames");
  }
}

// Returns null so a factory can log, store the reason and leave in one statement; SaveWav ignores
// the result and returns false itself. The error pointer may be null.
std::shared_ptr<AudioClip> Fail(const std::string& message, std::string* error) {
  log::Error(message);
  if (error) *error = message;
  return nullptr;
}

// Closes the libsndfile handle on every path out.
struct SndFile {
  // Set to null by code that closes the handle by hand, or the destructor would close it a second
  // time.
  SNDFILE* file = nullptr;
  ~SndFile() {
    if (file) sf_close(file);
  }
};

}  // namespace

AudioClip::AudioClip(const Token&, std::string name, int channels, int sampleRate, std::vector<float> floats,
                     std::vector<std::int16_t> ints, SampleFormat format)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      format_(format),
      floats_(std::move(floats)),
      ints_(std::move(ints)),
      id_(g_nextClipId.fetch_add(1)) {}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples) {
  CheckShape(name, channels, sampleRate, samples.size());
  return std::make_shared<AudioClip>(Token{}, std::move(name), channels, sampleRate, std::move(samples),
                                     std::vector<std::int16_t>{}, SampleFormat::Float32);
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples) {
  CheckShape(name, channels, sampleRate, samples.size());
  return std::make_shared<AudioClip>(Token{}, std::move(name), channels, sampleRate, std::vector<float>{},
                                     std::move(samples), SampleFormat::Int16);
}

std::shared_ptr<AudioClip> AudioClip::Pending(std::string name) {
  auto clip = std::make_shared<AudioClip>(Token{}, std::move(name), 1, 48000, std::vector<float>{},
                                          std::vector<std::int16_t>{}, SampleFormat::Float32);
  clip->ready_.store(false, std::memory_order_relaxed);
  return clip;
}

// Takes over the fields of the finished clip, then raises the flag. The test here and the store at
// the end are separate steps, so one caller should land a given clip.
bool AudioClip::Land(std::shared_ptr<AudioClip> made) {
  if (Ready()) return false;
  // A null or still pending result skips the copy: the clip keeps its mono, 48000 Hz, zero-frame
  // state and becomes ready all the same.
  if (made && made->Ready()) {
    channels_ = made->channels_;
    sampleRate_ = made->sampleRate_;
    format_ = made->format_;
    // Another holder of `made` keeps its samples; only a sole holder gives them up.
    const bool sole = made.use_count() == 1;
    floats_ = sole ? std::move(made->floats_) : made->floats_;
    ints_ = sole ? std::move(made->ints_) : made->ints_;
    encoded_ = made->encoded_;
    encodedFrames_ = made->encodedFrames_;
    lengthOnly_ = made->lengthOnly_;
  }
  // Must stay last: the release store pairs with the acquire load in Ready, so a thread that sees
  // true also sees the fields written above.
  ready_.store(true, std::memory_order_release);
  return true;
}

// Compressed and length-only clips have empty sample vectors, so their count comes from
// encodedFrames_. Otherwise it is samples over channels: 96000 stereo samples are 48000 frames.
std::size_t AudioClip::Frames() const {
  if (!Ready()) return 0;
  if (encoded_ || lengthOnly_) return encodedFrames_;
  std::size_t samples = format_ == SampleFormat::Float32 ? floats_.size() : ints_.size();
  return samples / static_cast<std::size_t>(channels_);
}

double AudioClip::LengthSeconds() const { return static_cast<double>(Frames()) / sampleRate_; }

// Does no range check: the frame must be below Frames() and the channel below Channels(). Samples
// are interleaved, so frame 3, channel 1 of a stereo clip is index 3 * 2 + 1 = 7.
float AudioClip::Sample(std::size_t frame, int channel) const {
  if (!Ready() || encoded_ || lengthOnly_) return 0.0f;
  std::size_t i = frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
  if (format_ == SampleFormat::Float32) return floats_[i];
  // Dividing by 32768 maps -32768 to exactly -1, and 32767 to just under 1.
  return static_cast<float>(ints_[i]) / 32768.0f;
}

std::shared_ptr<AudioClip> AudioClip::LengthOf(const AudioClip& clip) {
  auto out = std::make_shared<AudioClip>(Token{}, clip.Name(), clip.Channels(), clip.SampleRate(),
                                         std::vector<float>{}, std::vector<std::int16_t>{}, clip.Format());
  out->encodedFrames_ = clip.Frames();
  out->lengthOnly_ = true;
  return out;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string name,
                                           std::string* error) {
  const std::string where = "audio clip '" + path.string() + "'";
  SF_INFO info{};
  SndFile sf;
  sf.file = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf.file) return Fail(where + ": cannot open: " + sf_strerror(nullptr), error);
  if (info.channels != 1 && info.channels != 2) {
    return Fail(where + ": has " + std::to_string(info.channels) + " channels; only mono and stereo are supported",
                error);
  }
  if (info.samplerate < 1000 || info.samplerate > 384000) {
    return Fail(where + ": sample rate " + std::to_string(info.samplerate) + " Hz is outside 1000..384000", error);
  }
  if (info.frames <= 0) return Fail(where + ": holds no samples", error);
  // Caps the clip at 2^31 samples, which for stereo is 1073741824 frames. Dividing the limit
  // instead of multiplying the frame count avoids overflow, and relies on the channel check above.
  if (info.frames > (sf_count_t{1} << 31) / info.channels) return Fail(where + ": is too long", error);
  if (name.empty()) name = path.stem().string();

  const auto total = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
  const int sub = info.format & SF_FORMAT_SUBMASK;
  if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) {
    std::vector<float> samples(total);
    sf_count_t got = sf_readf_float(sf.file, samples.data(), info.frames);
    if (got <= 0) return Fail(where + ": cannot read samples: " + sf_strerror(sf.file), error);
    // The header may promise more frames than could be read; the clip is then cut to what arrived.
    // FromEncoded refuses such input when it decodes.
    samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    return FromFloat(std::move(name), info.channels, info.samplerate, std::move(samples));
  }
  std::vector<std::int16_t> samples(total);
  sf_count_t got = sf_readf_short(sf.file, samples.data(), info.frames);
  if (got <= 0) return Fail(where + ": cannot read samples: " + sf_strerror(sf.file), error);
  samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
  return FromInt16(std::move(name), info.channels, info.samplerate, std::move(samples));
}

bool AudioClip::SaveWav(const std::filesystem::path& path, std::string* error) const {
  if (!Ready() || lengthOnly_ || encoded_) {
    Fail("audio clip '" + name_ + "': cannot write '" + path.string() + "': " +
             (!Ready() ? "it is not made yet" : encoded_ ? "it is compressed" : "it holds only its length"),
         error);
    return false;
  }
  SF_INFO info{};
  info.channels = channels_;
  info.samplerate = sampleRate_;
  info.format = SF_FORMAT_WAV | (format_ == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
  SndFile sf;
  sf.file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf.file) {
    Fail("audio clip '" + name_ + "': cannot write '" + path.string() + "': " + sf_strerror(nullptr), error);
    return false;
  }
  const auto frames = static_cast<sf_count_t>(Frames());
  sf_count_t written = format_ == SampleFormat::Float32 ? sf_writef_float(sf.file, floats_.data(), frames)
                                                        : sf_writef_short(sf.file, ints_.data(), frames);
  if (written != frames) {
    Fail("audio clip '" + name_ + "': short write to '" + path.string() + "': " + sf_strerror(sf.file), error);
    return false;
  }
  return true;
}

}  // namespace engine

// --- compressed clips ----------------------------------------------------------------------

namespace engine {

namespace {

// libsndfile's virtual I/O over a byte vector: reading from a clip's bytes, or
// writing a new one.
struct MemoryFile {
  // One of the two pointers has to be set, and Size depends on it. The struct must outlive the
  // SNDFILE opened on it, because the callbacks receive its address.
  const std::vector<std::uint8_t>* in = nullptr;
  std::vector<std::uint8_t>* out = nullptr;
  sf_count_t pos = 0;
  sf_count_t Size() const { return static_cast<sf_count_t>(in ? in->size() : out->size()); }
};

sf_count_t VioLength(void* user) { return static_cast<MemoryFile*>(user)->Size(); }
// Negative results stop at 0, while a position past the end is kept: with 100 bytes, 90 + 20 gives
// 110. VioRead then returns 0 bytes, and VioWrite grows the vector, filling the gap with zeros.
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : m->Size() + offset;
  m->pos = std::clamp<sf_count_t>(to, 0, std::max<sf_count_t>(m->Size(), to));
  return m->pos;
}
sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  if (!m->in) return 0;
  const sf_count_t n = std::clamp<sf_count_t>(m->Size() - m->pos, 0, count);
  if (n > 0) std::memcpy(ptr, m->in->data() + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t VioWrite(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  if (!m->out || count <= 0) return 0;
  // Overwrites in place and grows the vector only past its end, so an encoder can seek back and
  // rewrite its header without losing what follows.
  const auto end = static_cast<std::size_t>(m->pos + count);
  if (m->out->size() < end) m->out->resize(end);
  std::memcpy(m->out->data() + m->pos, ptr, static_cast<std::size_t>(count));
  m->pos += count;
  return count;
}
sf_count_t VioTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO Vio() { return SF_VIRTUAL_IO{VioLength, VioSeek, VioRead, VioWrite, VioTell}; }

}  // namespace

const std::vector<std::uint8_t>& AudioClip::EncodedBytes() const {
  // Never destroyed: a clip-making thread may still ask while the program exits.
  static const auto* none = new std::vector<std::uint8_t>();
  return Ready() && encoded_ ? *encoded_ : *none;
}

std::shared_ptr<AudioClip> AudioClip::Compress(const AudioClip& clip) {
  // Tested before HoldsSamples, which answers true for a pending clip.
  if (!clip.Ready()) {
    log::Error("audio clip '" + clip.Name() + "': cannot compress: it is not made yet");
    return nullptr;
  }
  if (!clip.HoldsSamples()) {
    log::Error("audio clip '" + clip.Name() + "': cannot compress: it holds only its length");
    return nullptr;
  }
  // The bytes are shared, not encoded again; the new clip still gets its own id.
  if (clip.Compressed()) {
    auto again = std::make_shared<AudioClip>(Token{}, clip.Name(), clip.Channels(), clip.SampleRate(),
                                             std::vector<float>{}, std::vector<std::int16_t>{}, SampleFormat::Float32);
    again->encoded_ = clip.encoded_;
    again->encodedFrames_ = clip.encodedFrames_;
    return again;
  }
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  MemoryFile mem;
  mem.out = bytes.get();
  SF_VIRTUAL_IO vio = Vio();
  SF_INFO info{};
  info.samplerate = clip.SampleRate();
  info.channels = clip.Channels();
  // Encodes at 16 bits whatever the clip's format; libsndfile converts float samples while
  // writing.
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SndFile sf;
  sf.file = sf_open_virtual(&vio, SFM_WRITE, &info, &mem);
  if (!sf.file) {
    log::Error("audio clip '" + clip.Name() + "': cannot compress: " + sf_strerror(nullptr));
    return nullptr;
  }
  const auto frames = static_cast<sf_count_t>(clip.Frames());
  const sf_count_t written = clip.Format() == SampleFormat::Float32
                                 ? sf_writef_float(sf.file, clip.floats_.data(), frames)
                                 : sf_writef_short(sf.file, clip.ints_.data(), frames);
  if (written != frames) {
    log::Error("audio clip '" + clip.Name() + "': cannot compress: " + sf_strerror(sf.file));
    return nullptr;
  }
  // Closing flushes the encoder's last data into the vector, so it has to come before the bytes
  // are trimmed and handed over. Clearing the pointer keeps the destructor from closing again.
  sf_close(sf.file);
  sf.file = nullptr;
  auto out = std::make_shared<AudioClip>(Token{}, clip.Name(), clip.Channels(), clip.SampleRate(), std::vector<float>{},
                                         std::vector<std::int16_t>{}, SampleFormat::Float32);
  bytes->shrink_to_fit();
  out->encoded_ = std::move(bytes);
  out->encodedFrames_ = clip.Frames();
  return out;
}

std::shared_ptr<AudioClip> AudioClip::FromEncoded(std::string name, std::vector<std::uint8_t> bytes, Keep keep,
                                                  std::string* error) {
  const std::string where = "audio clip '" + name + "'";
  // With `error` the caller reports (this may run on a worker thread); without, it is logged.
  auto fail = [error](const std::string& message) -> std::shared_ptr<AudioClip> {
    if (error) *error = message;
    else log::Error(message);
    return nullptr;
  };
  // On the heap, so the address given to the decoder stays valid when the Compressed branch moves
  // ownership into the clip.
  auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  MemoryFile mem;
  mem.in = shared.get();
  SF_VIRTUAL_IO vio = Vio();
  SF_INFO info{};
  SndFile sf;
  sf.file = sf_open_virtual(&vio, SFM_READ, &info, &mem);
  if (!sf.file) return fail(where + ": cannot read encoded bytes: " + sf_strerror(nullptr));
  if (info.channels != 1 && info.channels != 2) {
    return fail(where + ": has " + std::to_string(info.channels) + " channels; only mono and stereo are supported");
  }
  if (info.samplerate < 1000 || info.samplerate > 384000) {
    return fail(where + ": sample rate " + std::to_string(info.samplerate) + " Hz is outside 1000..384000");
  }
  if (info.frames <= 0) return fail(where + ": holds no samples");
  if (info.frames > (sf_count_t{1} << 31) / info.channels) return fail(where + ": is too long");
  // Moves the name out, so it may run once per call; the error messages use the text built
  // earlier.
  auto bare = [&](SampleFormat format) {
    return std::make_shared<AudioClip>(Token{}, std::move(name), info.channels, info.samplerate,
                                       std::vector<float>{}, std::vector<std::int16_t>{}, format);
  };
  if (keep == Keep::Compressed) {
    auto out = bare(SampleFormat::Float32);
    out->encoded_ = std::move(shared);
    out->encodedFrames_ = static_cast<std::size_t>(info.frames);
    return out;
  }
  if (keep == Keep::LengthOnly) {
    // Decoded a piece at a time and dropped: only that it decodes whole counts.
    std::vector<std::int16_t> piece(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t got = 0;
    // A read of 0 or less ends the loop. The scratch stays at 4096 frames however long the sound
    // is, which for stereo is 16384 bytes.
    for (sf_count_t n; (n = sf_readf_short(sf.file, piece.data(), 4096)) > 0;) got += n;
    if (got != info.frames)
      return fail(where + ": decodes " + std::to_string(got) + " of " + std::to_string(info.frames) + " frames");
    auto out = bare(SampleFormat::Int16);
    out->encodedFrames_ = static_cast<std::size_t>(info.frames);
    out->lengthOnly_ = true;
    return out;
  }
  std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t got = sf_readf_short(sf.file, samples.data(), info.frames);
  // A short decode is refused rather than trimmed, so the clip's length agrees with the header's.
  if (got != info.frames) {
    return fail(where + ": decodes " + std::to_string(got < 0 ? 0 : got) + " of " + std::to_string(info.frames) +
                    " frames");
  }
  return FromInt16(std::move(name), info.channels, info.samplerate, std::move(samples));
}

// Lives behind a unique_ptr so the address of mem, which libsndfile keeps for its callbacks, does
// not change.
struct ClipStream::State {
  MemoryFile mem;
  SF_VIRTUAL_IO vio = Vio();
  SNDFILE* file = nullptr;
};

std::unique_ptr<ClipStream> ClipStream::Open(AudioClipPtr clip) {
  if (!clip || !clip->Compressed()) return nullptr;
  std::unique_ptr<ClipStream> s(new ClipStream());
  // Taken over before its bytes are used: holding the clip keeps the vector that mem.in points to
  // alive.
  s->clip_ = std::move(clip);
  s->state_ = std::make_unique<State>();
  s->state_->mem.in = &s->clip_->EncodedBytes();
  SF_INFO info{};
  s->state_->file = sf_open_virtual(&s->state_->vio, SFM_READ, &info, &s->state_->mem);
  if (!s->state_->file) {
    log::Error("audio clip '" + s->clip_->Name() + "': cannot stream: " + sf_strerror(nullptr));
    return nullptr;
  }
  return s;
}

// Closes in the destructor body, while the members with the callbacks' data still exist.
ClipStream::~ClipStream() {
  if (state_ && state_->file) sf_close(state_->file);
}

// Fills out with interleaved floats and needs room for frames times channels. Returns 0 at the end
// or on a read error, which FillStreamBuffer takes as the end.
std::size_t ClipStream::Read(float* out, std::size_t frames) {
  const sf_count_t got = sf_readf_float(state_->file, out, static_cast<sf_count_t>(frames));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void ClipStream::Rewind() { sf_seek(state_->file, 0, SEEK_SET); }

}  // namespace engine
