#pragma once
// A wait that keeps a steady beat: each one ends `step` seconds of game time after the
// previous beat, not after the frame that happened to run it, so a hundred 0.1 s steps
// take 10 s at any frame rate instead of drifting later by part of a frame each time.
#include <algorithm>

#include "engine/core/routine.h"

namespace game {

class Beat {
public:
  explicit Beat(double now) : next_(now) {}
  engine::WaitSeconds Next(double step, double now) {
    next_ += step;
    return {std::max(0.0, next_ - now - 1e-6)};
  }

private:
  double next_;
};

}  // namespace game
