/*
 * Turns two node positions into a 0 or 1 readout once per frame, doing nothing while there is no
 * target.
 */
#include "game/world/test.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

void Test::OnFrame() {
  engine::Object* o = other.get();
  if (!o) return;
  glm::vec3 to = o->node().position() - node().position();
  float len = glm::length(to);
  glm::vec3 right = node().right();
  // Objects at the same place would mean dividing by a zero length, so they read as 0.
  float d = len > 1e-6f ? std::fabs(glm::dot(glm::normalize(right), to / len)) : 0.0f;
  if (engine::Text* t = vals.get()) t->text = std::to_string(static_cast<int>(std::round(d)));
}

}  // namespace game
