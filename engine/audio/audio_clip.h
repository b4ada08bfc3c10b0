#pragma once
// A named block of PCM samples (mono or stereo, float or 16-bit), shared by every
// source that plays it. Clips are immutable once made, so one clip may sound on
// several sources at once.
//
// A clip may also be made pending (a name only) and filled once from another thread
// (Land): until Ready() it reads as empty (mono, 48000 Hz, no frames) and sources
// that are asked to play it wait for it (see AudioSource).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class SampleFormat { Float32, Int16 };

class AudioClip {
 public:
  // Interleaved samples (left, right, left, ... for stereo). Float samples are
  // nominally in -1..1. Throws std::invalid_argument on a channel count other
  // than 1 or 2, a sample rate outside 1000..384000 Hz, or a sample count that
  // is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int sampleRate,
                                              std::vector<float> samples);
  static std::shared_ptr<AudioClip> FromInt16(std::string name, int channels, int sampleRate,
                                              std::vector<std::int16_t> samples);

  // Loads a sound file (WAV, FLAC, OGG: whatever libsndfile reads). Float and
  // double files stay float, everything else becomes 16-bit. The clip is named
  // `name`, or the file's stem when `name` is empty. On failure returns nullptr,
  // logs the reason (file name and what is wrong) and stores it in *error.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string name = {},
                                         std::string* error = nullptr);

  // The clip losslessly compressed (FLAC in memory, a third of the float size): it keeps
  // its name, length and rate but no samples; devices stream it through small buffers
  // (ClipStream). Nullptr and a logged line when it cannot be encoded.
  static std::shared_ptr<AudioClip> Compress(const AudioClip& clip);
  bool Compressed() const { return Ready() && encoded_ != nullptr; }
  // What a clip made from sound-file bytes keeps: the bytes (as Compress makes it), the
  // decoded samples (16-bit), or only its length (see LengthOf).
  enum class Keep { Compressed, Decoded, LengthOnly };
  // A clip from sound-file bytes in memory (what EncodedBytes gives, or a file read
  // whole). Nullptr when the bytes are not a readable mono/stereo sound or (Decoded,
  // LengthOnly) decode short, with the reason in *error, or logged when error is null
  // (so a worker thread can pass error and report it later).
  static std::shared_ptr<AudioClip> FromEncoded(std::string name, std::vector<std::uint8_t> bytes, Keep keep,
                                                std::string* error = nullptr);
  const std::vector<std::uint8_t>& EncodedBytes() const;  // empty unless Compressed()

  // The clip's name, channels, rate and length without any samples, for runs where
  // nothing plays it (no sound device): sources time it as if it sounded. A device
  // plays it as nothing.
  static std::shared_ptr<AudioClip> LengthOf(const AudioClip& clip);
  // False for a clip made by LengthOf (or landed from one).
  bool HoldsSamples() const { return !Ready() || !lengthOnly_; }

  // A clip with only a name, to be filled once by Land (on any thread).
  static std::shared_ptr<AudioClip> Pending(std::string name);
  // Moves `made`'s samples (or compressed bytes) into this pending clip and marks it
  // ready; `made`'s name is ignored. Null `made` (the clip could not be made) leaves it
  // empty but ready, so nothing waits for it. False when the clip was ready already.
  bool Land(std::shared_ptr<AudioClip> made);
  // False while a pending clip waits to be landed; true for every other clip.
  bool Ready() const { return ready_.load(std::memory_order_acquire); }

  // Writes a WAV file (float clips as 32-bit float, 16-bit clips as 16-bit PCM). False,
  // with the reason, for a clip without samples to write (pending, compressed, length-only).
  bool SaveWav(const std::filesystem::path& path, std::string* error = nullptr) const;

  const std::string& Name() const { return name_; }
  int Channels() const { return Ready() ? channels_ : 1; }
  int SampleRate() const { return Ready() ? sampleRate_ : 48000; }
  SampleFormat Format() const { return Ready() ? format_ : SampleFormat::Float32; }
  std::size_t Frames() const;
  double LengthSeconds() const;

  // The stored samples; the span of the other format is empty (both for a compressed or
  // length-only clip).
  std::span<const float> FloatSamples() const { return Ready() ? std::span<const float>(floats_) : std::span<const float>{}; }
  std::span<const std::int16_t> Int16Samples() const {
    return Ready() ? std::span<const std::int16_t>(ints_) : std::span<const std::int16_t>{};
  }
  // One sample as float in -1..1, whatever the storage (0 for a compressed or length-only clip).
  float Sample(std::size_t frame, int channel) const;

  // Unique per clip made in this process (never reused), used to cache device
  // buffers without depending on addresses.
  std::uint64_t Id() const { return id_; }

  struct Token;  // restricts construction to the factories above
  AudioClip(const Token&, std::string name, int channels, int sampleRate, std::vector<float> floats,
            std::vector<std::int16_t> ints, SampleFormat format);

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  SampleFormat format_;
  std::vector<float> floats_;
  std::vector<std::int16_t> ints_;
  std::shared_ptr<const std::vector<std::uint8_t>> encoded_;
  std::size_t encodedFrames_ = 0;  // the length of a compressed or length-only clip
  bool lengthOnly_ = false;
  std::uint64_t id_;
  // Written once (release) by Land after the fields above; readers load it (acquire)
  // before they look at any of them.
  std::atomic<bool> ready_{true};
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
