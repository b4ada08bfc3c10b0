#pragma once
// The content as the gameplay scene uses it: level templates with their level record,
// water rules and volume settings records, and vehicle templates with the vehicle
// rules, built from the loaded levels and vehicles.
#include <vector>

#include "engine/core/world.h"
#include "game/content/content_data.h"
#include "game/content/content_library.h"

namespace game::content {

engine::Template GameplayLevel(const LevelData& level);
engine::Template GameplayVehicle(const VehicleData& vehicle);

// One template a loaded level, in play order, and one a garage place (0 to 6; a place
// whose file was refused gets vehicle 0's template, so an index never misses).
std::vector<engine::Template> GameplayLevels(const ContentSet& content);
std::vector<engine::Template> GameplayVehicles(const ContentSet& content);

}  // namespace game::content
