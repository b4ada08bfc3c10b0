#pragma once
// Camera-facing soft round sprites at world positions (particles), gathered by the
// render scene from every enabled set and drawn after the transparent items.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace engine {

struct Billboard {
  glm::vec3 position{0.0f};  // world
  float size = 0.1f;         // metres across
  glm::vec4 color{1.0f};     // sRGB and alpha
};

class BillboardSet : public Component {
public:
  std::vector<Billboard> billboards;

  // While enabled the set is in its scene's registry, which the render walk reads.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
