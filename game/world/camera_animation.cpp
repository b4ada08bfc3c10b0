/*
 * Drifts the object by a velocity computed from real time, then turns it towards its target from
 * the new position.
 */
#include "game/world/camera_animation.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace game {

void CameraAnimation::OnFrame() {
  const auto& clock = world().clock();
  float t = static_cast<float>(clock.realTime);
  // Capped at one second so a long stall cannot cause a huge jump.
  float k = std::min(static_cast<float>(clock.realDeltaTime), 1.0f);
  float a = t * speed;
  glm::vec3 offset(std::sin(a) * xAmplitude, std::cos(a) * yAmplitude, std::fabs(std::sin(a) * zAmplitude));
  node().SetPosition(node().position() + k * offset);
  if (engine::Object* target = lookatTarget.get()) {
    glm::vec3 look = target->node().position() - node().position();
    // A near-zero direction defines no rotation, so the last one stays.
    if (glm::length(look) > 1e-5f) node().SetRotation(engine::LookRotation(look));
  }
}

}  // namespace game
