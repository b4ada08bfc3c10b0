#pragma once
// Turns a vehicle file into the vehicle template the gameplay scene and the garage
// instantiate: a body on two physics wheels with its rider, model made of primitives,
// and the tuning record handed to BikeControl.
#include <functional>

#include "engine/core/world.h"
#include "game/content/content_data.h"

namespace game::content {

// The template's BikeControl starts disabled, as in a level's vehicle list, until the
// spawner enables it and sets activeControl.
// `rules` adds the vehicle rules (health, camera target) once the vehicle is built.
engine::Template VehicleTemplate(const VehicleData& vehicle,
                                 std::function<void(engine::Object& root, const VehicleData&)> rules = {});

}  // namespace game::content
