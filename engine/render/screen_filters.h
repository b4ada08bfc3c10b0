#pragma once
// Full-screen filters over the 3D view: a radial blur (the booster's flash) and a
// linear-light colour blend. The render scene copies the world's ScreenFilters service
// (engine/fx's ScreenEffects) into each frame's render list; the GL renderer applies
// them after the scene and before the canvas.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct RadialBlur {
  bool enabled = false;
  float strength = 0.0f;          // 0..1: how far samples reach toward the centre
  glm::vec2 center{0.5f, 0.5f};   // in viewport fractions
  int samples = 12;
};

struct LinearLight {
  bool enabled = false;
  glm::vec4 color{0.5f, 0.5f, 0.5f, 1.0f};  // 0.5 grey leaves the picture as is
  float amount = 0.0f;                      // 0..1 blend of the effect
};

struct ScreenFilters {
  RadialBlur radialBlur;
  LinearLight linearLight;
  bool any() const {
    return (radialBlur.enabled && radialBlur.strength > 0.0f) || (linearLight.enabled && linearLight.amount > 0.0f);
  }
};

}  // namespace engine
