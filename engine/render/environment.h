#pragma once
// Fog and sky of a frame. Colours are sRGB in [0, 1].
#include <glm/glm.hpp>

namespace engine {

enum class FogMode { Off, Linear, Exponential, ExponentialSquared };

struct Fog {
  FogMode mode = FogMode::Off;
  glm::vec3 color{0.7f, 0.78f, 0.86f};  // usually the sky's horizon colour
  float start = 30.0f;                  // Linear: metres from the camera where fog begins
  float end = 300.0f;                   // Linear: metres where it is total
  float density = 0.01f;                // Exponential modes, per metre
};

// Vertical gradient behind everything: horizon colour at and below the horizon,
// blending to the zenith colour straight up.
struct Sky {
  bool enabled = true;
  glm::vec3 horizonColor{0.78f, 0.85f, 0.92f};
  glm::vec3 zenithColor{0.25f, 0.48f, 0.82f};
  float exponent = 0.5f;  // < 1 keeps the pale band near the horizon narrow
  bool sun = true;        // a soft disc where the directional light comes from
};

}  // namespace engine
