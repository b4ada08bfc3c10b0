#pragma once
// A simple camera that follows a target from behind and above, smoothing its heading.
// Used by the content ride scene; the test track and the gameplay scene have the
// follow camera (BikeCamera).
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class ChaseCamera : public engine::Component {
public:
  engine::WeakRef<engine::Object> target;
  float distance = 6.0f;  // behind the target, metres
  float height = 2.2f;    // above it
  float smooth = 10.0f;   // per second: lag of about speed / smooth metres

  void OnLateFrame() override;
  // Places the camera behind the target at once.
  void Snap();
};

}  // namespace game
