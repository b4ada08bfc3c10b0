#pragma once
// Turns a vehicle file into the vehicle template the gameplay scene and the garage
// instantiate: a body on two physics wheels with its rider, model made of primitives,
// and the tuning record handed to BikeControl.
#include "engine/core/world.h"
#include "game/content/content_data.h"

namespace game::content {

// The template's BikeControl starts disabled, as in a level's vehicle list, until the
// spawner enables it and sets activeControl.
engine::Template VehicleTemplate(const VehicleData& vehicle);

}  // namespace game::content
