#pragma once
// A light on an object: directional (its node's forward) or a point light.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {

class LightComponent : public Component {
public:
  enum class Kind { Directional, Point };
  Kind kind = Kind::Point;
  glm::vec3 color{1.0f};
  float intensity = 1.0f;  // 0 switches it off
  float range = 10.0f;     // point lights, metres

  // While enabled the light is in its scene's registry, which the render walk reads.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
