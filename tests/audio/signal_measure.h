#pragma once
// Level and pitch measurements on rendered audio (interleaved frames).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace audio_test {

// RMS of one channel over frames [from, to).
inline double Rms(std::span<const float> interleaved, int channels, int channel, std::size_t from, std::size_t to) {
  to = std::min(to, interleaved.size() / static_cast<std::size_t>(channels));
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (std::size_t f = from; f < to; ++f) {
    const double x = interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    sum += x * x;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline double Peak(std::span<const float> interleaved) {
  double p = 0.0;
  for (float x : interleaved) p = std::max(p, static_cast<double>(std::abs(x)));
  return p;
}

// 20 log10(level / reference); -inf for silence.
inline double Decibels(double level, double reference) { return 20.0 * std::log10(level / reference); }

// Frequency from upward zero crossings of one channel, interpolated between samples:
// whole periods between the first and the last crossing over the time they span.
inline double ZeroCrossingHz(std::span<const float> interleaved, int channels, int channel, int sampleRate) {
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  auto at = [&](std::size_t f) {
    return interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
  };
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t f = 1; f < frames; ++f) {
    const float a = at(f - 1), b = at(f);
    if (a < 0.0f && b >= 0.0f) {
      const double t = static_cast<double>(f - 1) + a / static_cast<double>(a - b);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * sampleRate / (last - first);
}

}  // namespace audio_test
