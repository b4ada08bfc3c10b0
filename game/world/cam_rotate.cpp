/*
 * Carries the object around a centre picked up on enabling, one small turn a frame.
 */
#include "game/world/cam_rotate.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/vehicle/bike_camera.h"

namespace game {

void CamRotate::OnEnable() {
  if (BikeCamera* c = bikeCamera.get()) obj = c->target;
  turned = 0.0f;
}

void CamRotate::OnFrame() {
  engine::Object* centre = obj.get();
  if (!centre) return;
  float degrees = speed * static_cast<float>(world().clock().deltaTime);
  if (degrees == 0.0f) return;
  turned += degrees;
  glm::quat turn = engine::math::AngleAxis(degrees, engine::math::kUp);
  glm::vec3 c = centre->node().position();
  // The offset and the rotation get the same turn, so the centre keeps its place in the view.
  node().SetPosition(c + turn * (node().position() - c));
  node().SetRotation(turn * node().rotation());
}

}  // namespace game
