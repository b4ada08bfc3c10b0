#pragma once
// Turns a level file into the level template the gameplay scene instantiates. The
// template's root carries the finish position as child 0 and the stunt object group as
// child 1; then the course pieces, water, checkpoints, trigger volumes and paths.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/world.h"
#include "game/content/content_data.h"

namespace game::content {

// The level's own data on its root, for the pieces of the game that read the course
// as a whole (the autopilot, the path of a level without a path library).
class LevelContent : public engine::Component, public engine::Inspectable {
public:
  LevelData data;
  engine::Object* finishPos = nullptr;
  engine::Object* stuntGroup = nullptr;
  std::vector<engine::Object*> checkpoints;

  // The waypoints a rider follows: the level's path, or its checkpoints then the finish.
  std::vector<glm::vec3> Waypoints() const;

  std::string InspectName() const override { return "level"; }
  void Inspect(nlohmann::json& out) const override;
};

engine::Template LevelTemplate(const LevelData& level);

// The sky, fog and sun of the level (once per scene, beside the template).
void BuildEnvironment(engine::World& world, const LevelData& level);

}  // namespace game::content
