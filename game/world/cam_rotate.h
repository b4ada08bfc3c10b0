#pragma once
// Orbits its object around the vehicle the follow camera targets, about the vertical
// axis, at `speed` degrees per second of game time (still while paused). The orbit
// centre is taken each time the object is shown.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class BikeCamera;

class CamRotate : public engine::Component {
public:
  engine::WeakRef<BikeCamera> bikeCamera;
  float speed = 10.0f;  // degrees per second
  engine::WeakRef<engine::Object> obj;  // the orbit centre
  float turned = 0.0f;  // degrees orbited since the object was last shown

  void OnEnable() override;
  void OnFrame() override;
};

}  // namespace game
