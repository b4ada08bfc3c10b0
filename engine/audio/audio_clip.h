#pragma once
// A named block of PCM samples (mono or stereo, float or 16-bit), shared by every
// source that plays it. Clips are immutable once made, so one clip may sound on
// several sources at once.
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
  bool Compressed() const { return encoded_ != nullptr; }
  // A clip from sound-file bytes in memory (what EncodedBytes gives, or a file read
  // whole). keepCompressed: the clip holds the bytes, as Compress makes it; otherwise
  // the samples are decoded (16-bit). Nullptr when the bytes are not a readable
  // mono/stereo sound or decode short, with the reason in *error, or logged when error
  // is null (so a worker thread can pass error and report it later).
  static std::shared_ptr<AudioClip> FromEncoded(std::string name, std::vector<std::uint8_t> bytes,
                                                bool keepCompressed, std::string* error = nullptr);
  const std::vector<std::uint8_t>& EncodedBytes() const;  // empty unless Compressed()

  // Writes a WAV file (float clips as 32-bit float, 16-bit clips as 16-bit PCM).
  bool SaveWav(const std::filesystem::path& path, std::string* error = nullptr) const;

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  SampleFormat Format() const { return format_; }
  std::size_t Frames() const;
  double LengthSeconds() const;

  // The stored samples; the span of the other format is empty (both for a compressed clip).
  std::span<const float> FloatSamples() const { return floats_; }
  std::span<const std::int16_t> Int16Samples() const { return ints_; }
  // One sample as float in -1..1, whatever the storage (0 for a compressed clip).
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
  std::size_t encodedFrames_ = 0;
  std::uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
