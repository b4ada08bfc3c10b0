#pragma once
// A walking capsule as a component: the physics layer's character mover placed at the
// object (the capsule's centre at the object's position). Move() sweeps the capsule
// and puts the object where it ended. The object's rotation is its own.
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {
class CharacterMover;
}

namespace game {

class CharacterController : public engine::Component {
public:
  CharacterController();
  ~CharacterController() override;
  float radius = 0.4f;
  float height = 1.8f;
  float stepOffset = 0.3f;

  // Returns the mover's contact bits (engine::MoverCollision); 0 without physics.
  unsigned Move(const glm::vec3& displacement);
  bool isGrounded() const;

  void OnCreate() override;

private:
  std::unique_ptr<engine::CharacterMover> mover_;
};

}  // namespace game
