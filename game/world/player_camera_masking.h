#pragma once
// Keeps the player in view past obstacles: each frame, when solid scenery lies on the
// line from the player to the camera, the camera is pulled in to just in front of it
// (0.2 units off its surface, on the player's side). Trigger volumes and the player's
// own parts never pull it in. It only ever moves the camera closer, so it must run
// after the component that places the camera each frame: put it after that one on the
// camera's object (both act in the late frame phase, in the order they were added).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class PlayerCameraMasking : public engine::Component {
public:
  engine::WeakRef<engine::Object> player;
  std::uint32_t occlusionLayerMask = 0xFFFFFFFFu;  // all layers

  void OnLateFrame() override;
};

}  // namespace game
