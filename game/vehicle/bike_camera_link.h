#pragma once
// The follow camera as the gameplay controller reaches it (FollowCameraLink): targets,
// the field of view it eases towards, the stunt view, and the blur flash's "Shader"
// trigger and screen filters. A BikeCamera adds one to its object when it has none.
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "game/vehicle/play_links.h"

namespace game {

class BikeCamera;

class BikeCameraLink : public engine::Component, public FollowCameraLink {
public:
  // The flash's filter settings while the filters are on.
  float blurStrength = 0.35f;                         // 0..1
  glm::vec4 linearLightColor{0.56f, 0.55f, 0.52f, 1};  // 0.5 grey leaves the picture as is
  float linearLightAmount = 0.3f;                     // 0..1

  void SetTargets(engine::Object* target, engine::Object* target2) override;
  float maximumFOV() const override;
  void SetMaximumFOV(float degrees) override;
  void SetSwitch(int view) override;
  void TriggerShader() override;
  void SetScreenFilters(bool on) override;

private:
  BikeCamera* camera() const;
};

}  // namespace game
