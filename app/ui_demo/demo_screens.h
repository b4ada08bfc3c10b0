#pragma once
// The interface demo's screens, built from the engine's widgets: a main menu (title,
// coin counter, buttons, settings sliders, a scrolling row of level tiles), the same
// menu with the message popup up, and the gameplay HUD with the driving controls.
#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "game/vehicle/driving_controls_target.h"

namespace uidemo {

enum class Screen { Menu, Popup, Play };

// Builds `screen` into the world; taps and control calls are written to the log.
void BuildScreen(engine::World& world, engine::UiSystem& ui, Screen screen, game::DrivingControlsTarget& target);

// Logs every driving-control call (stands in for the follow camera).
struct LoggingTarget : game::DrivingControlsTarget {
  void BikeAccelForward(float a) override;
  void BikeAccelBack(float a) override;
  void BikeSteer(float a) override;
  void BikeHandBrake(bool on) override;
  void BikeShift(bool on) override;
  void RestBike() override;
  void CameraSwitch() override;
  void Pause() override;
};

}  // namespace uidemo
