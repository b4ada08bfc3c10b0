#pragma once
// Preloads hidden copies: when its object starts, one copy of each template, in list
// order, is made at assetPos's place as a child of assetPos and hidden, to wait there
// until another part of the game shows it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"

namespace game {

class GenerateObjs : public engine::Component {
public:
  std::vector<engine::Template> objs;
  engine::WeakRef<engine::Object> assetPos;

  void OnStart() override;
};

}  // namespace game
