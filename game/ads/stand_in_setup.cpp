#include "game/ads/stand_in_setup.h"

#include "engine/ads/stand_in_settings.h"
#include "engine/core/log.h"
#include "game/content/content_library.h"

namespace game {

void ApplyStandInSettings(engine::World& world) {
  const auto& settings = content::GameContent(world).settings;
  if (!settings) return;
  for (const auto& s : settings->standIns)
    if (std::string err = engine::ad_settings::Apply(world, s.section, s.key, s.value); !err.empty())
      engine::log::Warning(settings->file + ": standIns." + s.section + "." + s.key + ": " + err);
}

}  // namespace game
