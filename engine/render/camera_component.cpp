/*
 * Lists a camera in its world's render scene from OnEnable to OnDisable, as a raw pointer, and
 * copies its node's pose and its lens settings into a plain Camera.
 */
#include "engine/render/camera_component.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

Camera CameraComponent::ToCamera() const {
  // aspect stays 0, so the projection takes the viewport's.
  Camera c;
  c.position = node().position();
  c.rotation = node().rotation();
  c.fieldOfView = fieldOfView;
  c.nearPlane = nearPlane;
  c.farPlane = farPlane;
  return c;
}

void CameraComponent::OnEnable() {
  if (RenderScene* scene = RenderOf(world())) scene->cameras_.push_back(this);
}

void CameraComponent::OnDisable() {
  if (RenderScene* scene = RenderOf(world())) {
    auto& v = scene->cameras_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

}  // namespace engine
