#pragma once
// Turns a level file into the level template the gameplay scene instantiates. The
// template's root carries the finish position as child 0 and the stunt object group as
// child 1; then the course pieces, water, checkpoints, trigger volumes and paths.
#include <functional>
#include <map>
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
  engine::Object* mainPath = nullptr;               // carries the level's PathComponent, or null
  std::map<std::string, engine::Object*> paths;     // the further named paths
  std::map<std::string, engine::Object*> pieces;    // named pieces (course and stunt group)
  std::vector<engine::Object*> animatedTracks;      // moving pieces, their tweens set up
  engine::Object* cutscene = nullptr;               // the opening fly-by (hidden), or null
  std::vector<engine::Object*> volumes;             // the trigger volumes, in the order of data.triggers
  std::vector<engine::Object*> water;               // the water volumes, in the order of data.water
  std::map<std::string, engine::Object*> generators;  // carry GenerateObjs; the copies are their children
  std::map<std::string, engine::Object*> cameras;     // the level's scene cameras (hidden until called)
  std::vector<engine::Object*> characters;          // walking figures
  std::vector<engine::Object*> levelObjects;        // pieces that carry level-object components

  engine::Object* Piece(const std::string& name) const;

  // The waypoints a rider follows: the level's path, or its checkpoints then the finish.
  std::vector<glm::vec3> Waypoints() const;

  std::string InspectName() const override { return "level"; }
  void Inspect(nlohmann::json& out) const override;
};

// Where the scene that uses the template adds the components of the course rules (the
// level record on the root, the water rules, the volumes' settings records); each is
// called once the object and its children exist.
struct LevelHooks {
  std::function<void(engine::Object& root, LevelContent& content)> root;
  std::function<void(engine::Object& volume, const VolumeData& data)> volume;
  std::function<void(engine::Object& water, const WaterData& data)> water;
};

engine::Template LevelTemplate(const LevelData& level, const LevelHooks& hooks = {});

// The sky, fog and sun of the level (once per scene, beside the template).
void BuildEnvironment(engine::World& world, const LevelData& level);

}  // namespace game::content
