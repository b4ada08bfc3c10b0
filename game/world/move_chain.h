#pragma once
// Scrolls the texture of its object's renderer along the texture's horizontal axis at
// scrollSpeed / 100 texture widths per second of game time (chains, conveyor belts):
// still while the game is paused.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class MoveChain : public engine::Component {
public:
  float scrollSpeed = 0.5f;
  engine::WeakRef<engine::MeshRenderer> rend;  // taken from the object when created

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace game
