/*
 * Publishes one object under two service types and holds the blend formula, which keeps the base's
 * alpha.
 */
#include "engine/fx/screen_effects.h"

#include <glm/glm.hpp>

#include "engine/core/world.h"

namespace engine {

ScreenEffects::ScreenEffects(World& world)
    : service_(world.Provide<ScreenEffects>(this)), filters_(world.Provide<ScreenFilters>(this)) {}

ScreenEffects* ScreenEffects::Of(World& world) { return world.service<ScreenEffects>(); }

glm::vec4 LinearLightBlend(const glm::vec4& base, const glm::vec4& blend, float amount) {
  // A blend of 0.5 changes nothing; base 0.3 with 0.75 gives 0.3 + 1.5 - 1 = 0.8.
  glm::vec4 l = glm::clamp(base + 2.0f * blend - 1.0f, 0.0f, 1.0f);
  l.a = base.a;
  return glm::mix(base, l, glm::clamp(amount, 0.0f, 1.0f));
}

}  // namespace engine
