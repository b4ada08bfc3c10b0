#pragma once
// Reads a compressed clip (AudioClip::Compress) a piece at a time, from the clip's
// bytes in memory, as float frames: the device streams long clips (music) through a
// few small buffers instead of holding them decoded.
#include <cstddef>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

class ClipStream {
public:
  // Nullptr (and a logged line) when the clip holds no compressed data or it cannot
  // be read.
  static std::unique_ptr<ClipStream> Open(AudioClipPtr clip);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  // Up to `frames` interleaved frames into out; fewer at the end (0 once there).
  std::size_t Read(float* out, std::size_t frames);
  // Back to the first frame.
  void Rewind();
  const AudioClip& clip() const { return *clip_; }

  struct State;  // libsndfile handle and the read position in the bytes

private:
  ClipStream() = default;
  AudioClipPtr clip_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
