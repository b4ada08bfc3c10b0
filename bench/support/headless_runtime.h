#pragma once
// The runtime the benchmarks run the game in: settings in memory, no sound output, no
// log file and a fixed random sequence, so every run does the same work. `device` is
// where the scene is drawn (null: a device that draws nothing).
#include <cstdint>

#include "app/runtime.h"

namespace bench {

inline app::RuntimeOptions HeadlessOptions(std::uint64_t seed = 1, engine::RenderDevice* device = nullptr) {
  app::RuntimeOptions o;
  o.inMemoryStore = true;
  o.audio = app::AudioOutput::None;
  o.writeLogFile = false;
  o.seed = seed;
  o.renderDevice = device;
  return o;
}

}  // namespace bench
