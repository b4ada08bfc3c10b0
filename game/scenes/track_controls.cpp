#include "game/scenes/track_controls.h"

#include <string>

#include "engine/core/world.h"
#include "engine/input/input_rig.h"

namespace game {

void TrackControls::RestBike() {
  if (BikeControl* b = bike.get()) b->resetTime = 10.0f;  // the recovery rule rights it
}

void TrackControls::SetPaused(bool paused) {
  world().SetTimeScale(paused ? 0.0 : 1.0);
  if (pausePanel) pausePanel->SetActive(paused);
}

void TrackControls::OnFrame() {
  BikeControl* b = bike.get();
  if (!b) return;
  if (auto* input = world().service<engine::InputRig>()) {
    if (b->controlMode == ControlMode::touch &&
        (input->GetAxisRaw("Horizontal") != 0 || input->GetAxisRaw("Vertical") != 0 || input->GetButton("Jump")))
      b->controlMode = ControlMode::simple;
    if (input->GetKeyDown(27)) SetPaused(!(pausePanel && pausePanel->activeSelf()));
  }
  if (engine::Text* t = speedText.get()) t->text = std::to_string(static_cast<int>(b->speed));
  if (engine::Text* g = gearText.get()) {
    std::string gear = b->currentGear > 0 ? std::to_string(b->currentGear) : std::string(1, 'R');
    g->text = b->speed <= 1.0f ? std::string(1, 'N') : gear;
  }
}

}  // namespace game
