#pragma once
// The ride scene: a level of the content with a vehicle ridden by the autopilot and a
// chase camera. Lets a level designer (and the tests, and the headless demo) see a
// course ridden from start to finish without the rest of the game.
namespace engine {
class World;
}

namespace game::content {

constexpr int kRideScene = 11;
constexpr int kVehicles = 7;

// The level and vehicle the next ride scene of `world` builds (indices into its content).
void SetRideChoice(engine::World& world, int level, int vehicle);
int RideLevelChoice(engine::World& world);

void BuildRideScene(engine::World& world);

}  // namespace game::content
