#pragma once
// Lights of a frame. Colours are sRGB in [0, 1]; intensity multiplies the colour.
#include <glm/glm.hpp>

namespace engine {

struct DirectionalLight {
  glm::vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels (world); need not be unit
  glm::vec3 color{1.0f, 0.96f, 0.9f};
  float intensity = 1.0f;                  // 0 switches it off
};

struct PointLight {
  glm::vec3 position{0.0f};
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;  // metres; the light falls smoothly to nothing at this distance
};

// Hemispheric ambient: surfaces facing up get sky, facing down get ground.
struct AmbientLight {
  glm::vec3 skyColor{0.55f, 0.62f, 0.75f};
  glm::vec3 groundColor{0.35f, 0.3f, 0.27f};
  float intensity = 0.6f;
};

}  // namespace engine
