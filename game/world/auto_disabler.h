#pragma once
// Destroys its object when the object's collider touches another solid collider (a
// physical contact; trigger volumes do not count).
#include "engine/core/component.h"

namespace game {

class AutoDisabler : public engine::Component {
public:
  void OnCollision(const engine::Collision& collision) override;
};

}  // namespace game
