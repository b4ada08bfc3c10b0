#pragma once
// The level-progress bar and a diagnostic odometer.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/play_links.h"

namespace engine {
class Object;
class Slider;
class SplineProjector;
}  // namespace engine

namespace game {

// Fills `distanceSlider` as the vehicle nears the finish: by straight-line distance to
// `finishPoint` (calculate), or by the fraction of the level's path its projector
// reports. Enabled by the gameplay controller once the vehicle is placed.
class TotalDistanceHandler : public engine::Component, public DistanceLink, public engine::Inspectable {
public:
  float distance = 0.0f;
  float totalDistance = 0.0f;
  engine::WeakRef<engine::Object> finishPoint;
  engine::WeakRef<engine::Slider> distanceSlider;
  bool calculate = true;
  engine::WeakRef<engine::SplineProjector> splineProjector;
  // The vehicle measured; empty: the gameplay controller's active player.
  engine::WeakRef<engine::Object> vehicle;

  void SetCalculate(bool measure) override { calculate = measure; }

  void OnStart() override;
  void OnFrame() override;

  std::string InspectName() const override { return "TotalDistanceHandler"; }
  void Inspect(nlohmann::json& out) const override;

private:
  engine::Object* Vehicle() const;
  bool Begin();  // measures the start distance; false while there is no vehicle
  bool begun_ = false;
};

// Sums the distance its object moves; logs the path fraction every frame and the total
// when destroyed.
class TotalDistanceTravelled : public engine::Component {
public:
  glm::vec3 lastPosition{0.0f};
  float totalDistance = 0.0f;
  engine::WeakRef<engine::SplineProjector> splineProjector;

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;
};

}  // namespace game
