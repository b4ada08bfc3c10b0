/*
 * Switches the bike between touch and keyboard control and runs the pause. Pausing stops the
 * world's time scale and shows the panel. Each frame, a driving key ends touch mode.
 */
#include "game/scenes/track_controls.h"

#include "engine/core/world.h"
#include "engine/input/input_rig.h"

namespace game {

void TrackControls::UseTouch() {
  if (BikeControl* b = bike.get()) b->controlMode = ControlMode::touch;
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
    // The panel's visibility doubles as the pause state; with no panel the game counts as running.
    if (input->GetKeyDown(27)) SetPaused(!(pausePanel && pausePanel->activeSelf()));
  }
}

}  // namespace game
