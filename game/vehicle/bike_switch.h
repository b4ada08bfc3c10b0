#pragma once
// Two small vehicle extras. BikeSwitch: several vehicles under one follow camera, one
// driven at a time. RearLookAt: a part (a mirror, a rear lamp) kept turned towards a
// target node.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Object;
}

namespace game {

class BikeSwitch : public engine::Component {
public:
  std::vector<engine::WeakRef<engine::Object>> Bikes;
  engine::WeakRef<engine::Object> MyCamera;  // carries the BikeCamera

  // Hands the camera to vehicle `current` and drives only that one.
  void CurrentBikeActive(int current);
};

class RearLookAt : public engine::Component {
public:
  engine::WeakRef<engine::Object> target;
  glm::vec3 position{0.0f};  // offset added to the look direction

  void OnFrame() override;
};

}  // namespace game
