#pragma once
// The test track's interface: the on-screen driving controls, a small dashboard and
// the pause panel with the sound and quality settings.
namespace engine {
class World;
class Object;
}  // namespace engine

namespace game {

class BikeControl;

void BuildTestTrackInterface(engine::World& world, BikeControl& bike);

}  // namespace game
