#pragma once
// The gameplay scene's level and vehicle templates from the game's content: each
// content level with the course rules' components added through the level builder's
// hooks (LevelStat on the root with its path and opening fly-by, the water rules, the
// volumes' settings records) and each content vehicle with the vehicle rules.
#include "engine/core/world.h"
#include "game/content/content_data.h"

namespace game {

engine::Template GameplayLevel(const content::LevelData& level);
engine::Template GameplayVehicle(const content::VehicleData& vehicle);

// Gives the gameplay controller's finish record the parts of the level's finish gate
// (under `finishPos`), which change look at the finish.
void HandFinishParts(engine::Object& finishPos);

}  // namespace game
