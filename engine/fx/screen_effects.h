#pragma once
// Full-screen effects over the 3D view: a radial blur (the booster's flash) and a
// linear-light colour blend. Game code sets the values; the renderer reads them each
// frame. One instance per world, as a service.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class World;

struct RadialBlur {
  bool enabled = false;
  float strength = 0.0f;          // 0..1: how far samples reach toward the centre
  glm::vec2 center{0.5f, 0.5f};   // in viewport fractions
  int samples = 8;
};

struct LinearLight {
  bool enabled = false;
  glm::vec4 color{0.5f, 0.5f, 0.5f, 1.0f};  // 0.5 grey leaves the picture as is
  float amount = 0.0f;                      // 0..1 blend of the effect
};

class ScreenEffects {
public:
  explicit ScreenEffects(World& world);  // installs itself as the world's service
  ~ScreenEffects();
  ScreenEffects(const ScreenEffects&) = delete;
  ScreenEffects& operator=(const ScreenEffects&) = delete;

  RadialBlur radialBlur;
  LinearLight linearLight;
  bool any() const { return (radialBlur.enabled && radialBlur.strength > 0.0f) || (linearLight.enabled && linearLight.amount > 0.0f); }

  static ScreenEffects* Of(World& world);

private:
  World& world_;
};

// Per-pixel formulas the renderer applies (also used by the software fallback and tests).
// Linear light: base + 2 * blend - 1, clamped; mixed in by amount.
glm::vec4 LinearLightBlend(const glm::vec4& base, const glm::vec4& blend, float amount);

}  // namespace engine
