#pragma once
// A drifting scene camera: every frame, on real time (so also while the game is
// paused), it moves by a sine-driven velocity, circling with amplitudes xAmplitude /
// speed and yAmplitude / speed and creeping along world z, and faces lookatTarget.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace game {

class CameraAnimation : public engine::Component {
public:
  engine::WeakRef<engine::Object> lookatTarget;
  float speed = 0.0f;  // radians per second of the drift
  float xAmplitude = 0.0f, yAmplitude = 0.0f, zAmplitude = 0.0f;  // units per second

  void OnFrame() override;
};

}  // namespace game
