#pragma once
// Turns its object to face `target` every frame, with the world's up as up.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class LookAtPlayer : public engine::Component {
public:
  engine::WeakRef<engine::Object> target;

  void OnFrame() override;
};

}  // namespace game
