#pragma once
// Applies the "standIns" section of the game's settings file (how the desktop's
// stand-in ad networks, device and analytics SDK behave) to a world's stand-ins.
namespace engine {
class World;
}

namespace game {

void ApplyStandInSettings(engine::World& world);

}  // namespace game
