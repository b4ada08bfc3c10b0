#pragma once
// Touch zoom of the main camera: dragging one finger eases the field of view in
// towards 50 degrees (from at most 60), letting go eases it back to 60. A finger that
// rests changes nothing; two or more fingers count as letting go.
#include "engine/core/component.h"

namespace game {

class RotateCamers : public engine::Component {
public:
  void OnFrame() override;
};

}  // namespace game
