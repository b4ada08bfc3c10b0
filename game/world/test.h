#pragma once
// A diagnostic readout: every frame, while `other` is set, shows in `vals` whether
// `other` lies to the object's side: the absolute dot product of the object's right
// direction and the direction to `other`, rounded ("1" within about 60 degrees of the
// right or left, else "0").
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Text;
}

namespace game {

class Test : public engine::Component {
public:
  engine::WeakRef<engine::Object> other;
  engine::WeakRef<engine::Text> vals;

  void OnFrame() override;
};

}  // namespace game
