#pragma once
// The level and vehicle the gameplay scene has until levels and vehicles come as data:
// a start, a kicker ramp, a checkpoint, a ramp over a water pit, and the finish; the
// standard bike with the built-in vehicle rules.
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/world.h"

namespace game {

constexpr glm::vec3 kBuiltInStart{0.0f, 1.2f, 0.0f};
constexpr glm::vec3 kBuiltInCheckPoint{0.0f, 1.2f, 70.0f};
constexpr float kBuiltInPitStart = 96.0f, kBuiltInPitEnd = 106.0f;  // z of the water pit
constexpr float kBuiltInFinishZ = 170.0f;

// The level template: LevelStat on the root, child 0 the finish place, child 1 the stunt
// group, child "Cutscene" the opening fly-by (hidden until played).
engine::Template BuiltInLevel();
// The bike template with the built-in vehicle rules (health `health`).
engine::Template BuiltInVehicle(int health = 3);
// A trigger volume tagged `tag`, centred on `position` (in the parent's frame).
engine::Object& AddTriggerBox(engine::World& world, engine::Object* parent, const std::string& name,
                              glm::vec3 position, glm::vec3 size, const std::string& tag);

}  // namespace game
