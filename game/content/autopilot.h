#pragma once
// The autopilot: rides a vehicle along a level's waypoints (its path, or its checkpoints
// then the finish) through the on-screen control inputs of BikeControl, holding the
// speeds the level's autopilot marks ask for and firing nitro where they say.
//
// LevelRide keeps the score of a ride headless: checkpoints passed, falls (water, a
// "Fall" volume, or a drop below the sea) with the vehicle put back at the last
// checkpoint, and the finish. It stands in for the gameplay controller on scenes that
// have none (the ride scene, the tests), and stays out of the way where one exists.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"
#include "game/content/content_data.h"

namespace game {
class BikeControl;
}

namespace game::content {

class LevelContent;

class Autopilot : public engine::Component, public engine::Inspectable {
public:
  std::vector<glm::vec3> waypoints;
  AutopilotData plan;
  std::size_t next = 1;  // waypoint being ridden towards
  float targetSpeed = 0.0f;  // km/h now
  bool nitro = false;

  // Starts again from the waypoint nearest to the vehicle (after a reposition).
  void Resync();

  void OnCreate() override;
  void OnPhysicsStep() override;
  std::string InspectName() const override { return "autopilot"; }
  void Inspect(nlohmann::json& out) const override;

private:
  engine::WeakRef<BikeControl> bike_;
};

struct RideReport {
  std::string level;
  bool finished = false;
  float time = 0.0f;  // seconds from the start to the finish (or to giving up)
  int falls = 0;
  int checkpoints = 0;
  int stunts = -1;      // stunt poses started; -1 where no course rules run
  int stuntCoins = -1;  // coins the stunts paid; -1 where unknown
  int coins = -1;       // coins the finish paid in all; -1 where unknown
  float topSpeed = 0.0f;  // km/h
  float nitroSeconds = 0.0f;  // time the nitro fired
  std::vector<glm::vec3> fallPlaces;
  std::string Line() const;
};

class LevelRide : public engine::Component, public engine::Inspectable {
public:
  LevelData level;
  engine::WeakRef<engine::Object> vehicle;
  RideReport report;
  bool done = false;
  bool waiting = false;  // the opening cutscene plays: the clock has not started

  void OnPhysicsStep() override;
  std::string InspectName() const override { return "ride"; }
  void Inspect(nlohmann::json& out) const override;

private:
  bool Inside(glm::vec3 p, glm::vec3 centre, glm::vec3 size, float heading) const;
  void PutBack();
  glm::vec3 lastPos_{0.0f};
  float lastHeading_ = 0.0f;
  std::vector<bool> passed_;
  float seaLevel_ = -1e9f;
  bool init_ = false;
};

// Builds the level, its environment and the vehicle with the autopilot in `world`.
// With `cutscene` and a level that has one, the fly-by plays first and the vehicle
// appears when it ends. Returns the ride's score keeper.
LevelRide& StartRide(engine::World& world, const LevelData& level, const VehicleData& vehicle, bool cutscene = false);

// Rides to the finish or to the level's time limit on fixed 1/60 s frames.
RideReport RideLevel(engine::World& world, const LevelData& level, const VehicleData& vehicle);

}  // namespace game::content

namespace game::content {

// The headless demo of the gameplay scene: waits for the scene's vehicle and the
// countdown (9 s), hands the vehicle to the autopilot on the level's waypoints, and
// keeps the score until the vehicle crosses the finish line (the gameplay controller
// does the rest: falls, put-backs, payment). Lives across the scene's own reloads.
class AutopilotDemo : public engine::Component {
public:
  float countdown = 9.2f;  // seconds after the vehicle appears
  RideReport report;
  bool done = false;
  void OnFrame() override;
  // After the finish has paid: the stunts and coins of the run.
  void Settle();

private:
  engine::WeakRef<LevelContent> level_;
  engine::WeakRef<BikeControl> bike_;
  engine::WeakRef<engine::Object> vehicle_;
  int coinsAtStart_ = 0;
  int healthAtStart_ = 0;
  float waited_ = 0.0f;
  bool driving_ = false;
};

AutopilotDemo& StartAutopilotDemo(engine::World& world);

}  // namespace game::content
