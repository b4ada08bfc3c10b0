#pragma once
// Full-screen effects over the 3D view: a radial blur (the booster's flash) and a
// linear-light colour blend (fields radialBlur, linearLight, any() from ScreenFilters).
// Game code sets the values; the renderer reads them each frame. One instance per
// world, as a service (also under ScreenFilters, where the render scene looks).
#include <glm/vec4.hpp>

#include "engine/core/hook_handle.h"
#include "engine/render/screen_filters.h"

namespace engine {

class World;

class ScreenEffects : public ScreenFilters {
public:
  // Registers itself with the world (as ScreenEffects and ScreenFilters) while it lives.
  explicit ScreenEffects(World& world);
  ScreenEffects(const ScreenEffects&) = delete;
  ScreenEffects& operator=(const ScreenEffects&) = delete;

  static ScreenEffects* Of(World& world);

private:
  ServiceHandle service_, filters_;
};

// The renderer's linear-light formula, per pixel: base + 2 * blend - 1, clamped, mixed
// in by amount.
glm::vec4 LinearLightBlend(const glm::vec4& base, const glm::vec4& blend, float amount);

}  // namespace engine
