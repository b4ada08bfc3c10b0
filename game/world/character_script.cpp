/*
 * Samples the input axes once a frame and spends the stored values in the physics step, where the
 * figure moves and turns.
 */
#include "game/world/character_script.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "game/world/character_controller.h"

namespace game {

void CharacterScript::OnStart() {
  characterController = object().GetComponent<CharacterController>();
  moveSpeed = 4.0f;
}

void CharacterScript::OnFrame() {
  // Without an input rig the axes keep their last values.
  if (auto* input = world().service<engine::InputRig>()) {
    inputX = input->GetAxis("Horizontal");
    inputZ = input->GetAxis("Vertical");
  }
}

void CharacterScript::OnPhysicsStep() {
  const float dt = static_cast<float>(world().clock().fixedDeltaTime);
  // Taken before the turn below, so each step walks along the heading it began with. At full input
  // and a 0.02 s step the move is 4 * 0.02 = 0.08 units.
  v_Movement = node().forward() * inputZ;
  node().SetRotation(engine::math::AngleAxis(inputX * dt * 100.0f, engine::math::kUp) * node().rotation());
  if (CharacterController* c = characterController.get()) c->Move(v_Movement * moveSpeed * dt);
}

}  // namespace game
