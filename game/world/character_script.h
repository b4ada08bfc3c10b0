#pragma once
// A walking figure for scenes: reads the "Horizontal" and "Vertical" axes every frame
// and, every physics step, walks along its forward direction at moveSpeed per unit of
// "Vertical" and turns about the world's up axis at 100 degrees per second per unit of
// "Horizontal". No gravity, no animation.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class CharacterController;

class CharacterScript : public engine::Component {
public:
  engine::WeakRef<CharacterController> characterController;  // on the same object, taken at start
  float inputX = 0.0f, inputZ = 0.0f;
  glm::vec3 v_Movement{0.0f};
  float moveSpeed = 0.0f;  // set to 4 at start

  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
};

}  // namespace game
