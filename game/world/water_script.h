#pragma once
// A trigger volume covering water: the player's vehicle falling in gets drag 2 at once
// and the gameplay controller's water handling runs (which ignores a second entry
// while the first is handled). Anything not tagged "Player" is ignored.
#include "engine/core/component.h"

namespace game {

class WaterScript : public engine::Component {
public:
  void OnTriggerEnter(engine::ColliderComponent& other) override;
};

}  // namespace game
