// Scenario scripts: read and checked; the ones that read cleanly run against a headless
// game (in-memory store, no sound device) for a bounded number of frames.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/runtime.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "game/state/sound_mixers.h"

// The game's sounds are synthesised once per process; do it before the clock runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetQuiet(true);
  game::SharedSoundLibrary().Wait();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::log::SetQuiet(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::ScriptParseResult parsed = app::ParseScript(text);
  if (!parsed.ok()) return 0;
  app::RuntimeOptions options;
  options.inMemoryStore = true;
  options.audio = app::AudioOutput::None;
  options.writeLogFile = false;
  options.seed = 1;
  app::Runtime rt(options);
  std::ostringstream out;
  app::ScriptRunner runner(rt, out);
  runner.maxFrames = 240;
  runner.Run(parsed.commands);
  return 0;
}
