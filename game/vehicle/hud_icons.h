#pragma once
// Icons of the gameplay interface, painted once per interface system: white ones for
// the driving controls (tinted by the widgets that show them) and the coloured coin.
#include "engine/ui/ui_system.h"

namespace game {

enum class HudIcon { ArrowLeft, ArrowRight, Accelerate, Brake, Nitro, Pause, Camera, Reposition, HandBrake, Coin };

engine::UiSprite HudIconSprite(engine::UiSystem& ui, HudIcon icon);

}  // namespace game
