#pragma once
// The test track's interface: the on-screen driving controls, the dashboard and
// the pause panel with the sound and quality settings.
namespace engine {
class World;
class Object;
}  // namespace engine

namespace game {

class BikeCamera;
class BikeControl;

// The driving controls reach the bike through the follow camera, which also fills
// the dashboard.
void BuildTestTrackInterface(engine::World& world, BikeControl& bike, BikeCamera& camera);

}  // namespace game
