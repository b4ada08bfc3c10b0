#pragma once
// The vehicle test track: flat ground, a ramp, a bump and a wall, with the bike at the
// start under keyboard control and a chase camera.
#include <glm/vec3.hpp>

namespace engine {
class World;
class Object;
}  // namespace engine

namespace game {

constexpr glm::vec3 kTestTrackStart{0.0f, 1.2f, 0.0f};
// Below this height (the ground's top is 0) the bike has left the course: it goes back to
// kTestTrackStart.
constexpr float kTestTrackFallHeight = -20.0f;

void BuildTestTrack(engine::World& world);
// The course alone (ground, ramp, bump, wall), for tests and benchmarks.
void BuildTestTrackCourse(engine::World& world);
// The bike placed at `position` facing +z, controller enabled and driven by the player.
engine::Object& SpawnTestBike(engine::World& world, glm::vec3 position = kTestTrackStart);

}  // namespace game
