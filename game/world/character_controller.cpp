/*
 * Keeps a physics mover and the object's node in step: the node's position goes in before each
 * sweep and the mover's result comes back out.
 */
#include "game/world/character_controller.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_scene.h"

namespace game {

// Defined here because destroying the unique_ptr needs the full CharacterMover type, which the
// header only declares.
CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

void CharacterController::OnCreate() {
  engine::PhysicsScene* physics = engine::PhysicsOf(world());
  if (!physics) {
    engine::log::Error("no physics in this world: " + object().Path() + " cannot walk");
    return;
  }
  // Size, tag and layer are read once here; changing those fields later does not reach the mover.
  engine::CharacterMoverDesc desc;
  desc.position = node().position();
  desc.radius = radius;
  desc.height = height;
  desc.stepOffset = stepOffset;
  desc.tag = object().tag;
  desc.layer = object().layer;
  mover_ = std::make_unique<engine::CharacterMover>(physics->physics(), desc);
}

unsigned CharacterController::Move(const glm::vec3& displacement) {
  if (!mover_) return 0;
  mover_->SetPosition(node().position());  // follows a teleport of the object
  unsigned flags = mover_->Move(displacement);
  node().SetPosition(mover_->Position());
  return flags;
}

// Without a mover this reports false, matching Move, which then does nothing.
bool CharacterController::isGrounded() const { return mover_ && mover_->IsGrounded(); }

}  // namespace game
