#pragma once
// Until the front end exists, the first scene hands over to the first level.
#include "engine/core/component.h"

namespace game {

class BootToGameplay : public engine::Component {
public:
  void OnStart() override;
};

}  // namespace game
