#pragma once
// The vehicle templates: a body on two physics wheels with a rider, made of
// primitives, with its tuning record. Instantiated by the level and the test track.
#include <glm/vec4.hpp>

#include "engine/core/world.h"

namespace game {

struct BikeLook {
  glm::vec4 body{0.85f, 0.12f, 0.1f, 1.0f};
  glm::vec4 trim{0.12f, 0.12f, 0.14f, 1.0f};
  glm::vec4 rider{0.15f, 0.35f, 0.85f, 1.0f};
  glm::vec4 helmet{0.95f, 0.95f, 0.95f, 1.0f};
};

// A template of the standard bike; its BikeControl starts disabled, as in a level's
// vehicle list, until the spawner enables it and sets activeControl.
engine::Template BikeTemplate(const BikeLook& look = {});

}  // namespace game
