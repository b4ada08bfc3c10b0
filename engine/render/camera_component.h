#pragma once
// A camera on an object: the render scene draws from the main one (see RenderScene).
#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace engine {

class CameraComponent : public Component {
public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  bool isMain = true;
  Camera ToCamera() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
