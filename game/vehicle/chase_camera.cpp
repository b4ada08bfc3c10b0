/*
 * Keeps a camera behind and above its target, aiming at a point 0.8 above the target's position.
 * OnLateFrame eases towards that place, while Snap jumps to it. Without a target both do nothing.
 */
#include "game/vehicle/chase_camera.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace game {

namespace {
// A target pointing straight up or down has no heading, so +z stands in and avoids dividing by
// zero.
glm::vec3 FlatForward(const engine::Node& n) {
  glm::vec3 f = n.forward();
  f.y = 0;
  float len = glm::length(f);
  return len > 1e-4f ? f / len : glm::vec3(0, 0, 1);
}
}  // namespace

void ChaseCamera::Snap() {
  if (!target) return;
  engine::Node& t = target->node();
  glm::vec3 aim = t.position() + glm::vec3(0, 0.8f, 0);
  node().SetPosition(aim - FlatForward(t) * distance + glm::vec3(0, height, 0));
  node().SetRotation(engine::LookRotation(aim - node().position()));
}

void ChaseCamera::OnLateFrame() {
  if (!target) return;
  engine::Node& t = target->node();
  // The share of the gap closed this frame: smooth 10 over 0.1 s gives about 0.63.
  float k = 1.0f - std::exp(-smooth * static_cast<float>(world().clock().deltaTime));
  glm::vec3 aim = t.position() + glm::vec3(0, 0.8f, 0);
  glm::vec3 wanted = aim - FlatForward(t) * distance + glm::vec3(0, height, 0);
  node().SetPosition(engine::math::Lerp(node().position(), wanted, k));
  glm::vec3 look = aim - node().position();
  if (glm::length(look) > 1e-3f) node().SetRotation(engine::LookRotation(look));
}

}  // namespace game
