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

// The opening fly-by of a level: a camera moves along `path` (looking at `lookAt`, one
// point per path point or one for all) over `seconds` of game time, then hands over to
// the controller as a cutscene's end event would. Hidden until the level plays it.
engine::Object& AddFlyBy(engine::World& world, engine::Object& parent, std::vector<glm::vec3> path,
                         std::vector<glm::vec3> lookAt, float seconds);

// Gives the gameplay controller's finish record the parts of the level's finish gate
// (under `finishPos`), which change look at the finish.
void HandFinishParts(engine::Object& finishPos);

}  // namespace game
