#pragma once
// Seedable random source. One per world, so a test can fix the sequence.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
  explicit Random(std::uint64_t seed = 5489u) : engine_(seed), seed_(seed) {}
  void Seed(std::uint64_t seed) {
    engine_.seed(seed);
    seed_ = seed;
  }
  std::uint64_t seed() const { return seed_; }  // the last seed given
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Float in [min, max].
  float Range(float min, float max);
  float Value() { return Range(0.0f, 1.0f); }

private:
  std::mt19937_64 engine_;
  std::uint64_t seed_;
};

}  // namespace engine
