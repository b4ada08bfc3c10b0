// Content files (levels, vehicles, settings): read and checked as the loader does; the
// ones that come through clean are built into a headless game and run a few frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "game/content/content_parse.h"
#include "game/content/level_builder.h"
#include "game/content/vehicle_builder.h"
#include "game/state/sound_mixers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetQuiet(true);
  game::SharedSoundLibrary().Wait();  // synthesised once per process, before the clock runs
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::log::SetQuiet(true);
  game::content::ErrorList errors;
  errors.file = "fuzz.json";
  game::content::ContentFile file =
      game::content::ParseContent(std::string(reinterpret_cast<const char*>(data), size), errors);
  if (!errors.ok()) return 0;
  const auto* level = std::get_if<game::content::LevelData>(&file);
  const auto* vehicle = std::get_if<game::content::VehicleData>(&file);
  if (!level && !vehicle) return 0;
  app::RuntimeOptions options;
  options.inMemoryStore = true;
  options.audio = app::AudioOutput::None;
  options.writeLogFile = false;
  options.registerScenes = false;
  options.seed = 1;
  app::Runtime rt(options);
  if (level) {
    game::content::BuildEnvironment(rt.world, *level);
    rt.world.Instantiate(game::content::LevelTemplate(*level));
  } else {
    rt.world.Instantiate(game::content::VehicleTemplate(*vehicle));
  }
  for (int i = 0; i < 5; ++i) rt.world.Frame(1.0 / 60);
  return 0;
}
