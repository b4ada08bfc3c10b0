/*
 * Builds a drivable test scene out of code: light, course, bike, director, follow camera and
 * interface. BuildTestTrack makes the bike before the director and the camera because both keep
 * references to it, and the interface last because it needs the bike's controller and the camera.
 * The course and the bike can also be built alone. During play a small component watches the
 * bike's height on each physics step and puts it back at the start after a fall.
 */
#include "game/scenes/test_track.h"
#include "game/scenes/test_track_ui.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_body.h"
#include "engine/render/camera_component.h"
#include "game/state/sound_handler.h"
#include "game/state/sound_mixers.h"
#include "game/state/store_access.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_template.h"
#include "game/vehicle/bike_camera.h"
#include "game/pieces/course_pieces.h"
#include "game/scenes/track_director.h"
#include "game/state/sound_manager.h"

namespace game {

namespace m = engine::math;

namespace {

// The test track is no level (no fall volumes): a bike that leaves the ground and drops
// below it goes back to the start, at rest, instead of falling for ever.
class TrackFallReset : public engine::Component {
public:
  engine::WeakRef<engine::Rigidbody> bike;

  void OnPhysicsStep() override {
    engine::Rigidbody* rb = bike.get();
    // Does nothing while the bike or its physics body is absent; a height of exactly -20 already
    // counts as fallen.
    if (!rb || !rb->body() || rb->node().position().y > kTestTrackFallHeight) return;
    rb->Teleport(kTestTrackStart, glm::quat(1, 0, 0, 0));
    // Speed and spin are zeroed so that those of the fall do not carry on at the start.
    rb->body()->SetLinearVelocity(glm::vec3(0));
    rb->body()->SetAngularVelocity(glm::vec3(0));
    engine::log::Info("test track: the bike fell off the course and is back at the start");
  }
};

}  // namespace

void BuildTestTrackCourse(engine::World& world) {
  engine::Object& course = world.CreateObject("Course");
  // The box is 1 m thick and centred at -0.5, which puts its top at height 0; it runs from z =
  // -100 to z = 300.
  AddBox(world, &course, "Ground", {0, -0.5f, 100}, {200, 1, 400}, {{0.55f, 0.75f, 0.45f, 1}, "checker", {40, 80}});
  // The road's top lies 1 cm above the ground, so the two surfaces do not flicker into each other.
  // It has no collider, so the wheels roll on the ground below.
  AddBox(world, &course, "Road", {0, 0.005f, 100}, {8, 0.01f, 400}, {{1, 1, 1, 1}, "asphalt", {2, 100}},
         PieceCollider::None);
  // A speed hump: 17.5 cm up and down again over 3 m, taken at speed on the way to the ramp.
  const PieceLook hump{{0.95f, 0.55f, 0.1f, 1}, "stripes", {4, 1}};
  // The two 1.5 m halves are centred at 24.25 and 25.75, so they meet at z = 25; the second is
  // turned by 180 degrees to slope down.
  AddRamp(world, &course, "BumpUp", {0, 0, 24.25f}, 8, 1.5f, 0.175f, hump);
  AddRamp(world, &course, "BumpDown", {0, 0, 25.75f}, 8, 1.5f, 0.175f, hump, m::Euler(0, 180, 0));
  AddRamp(world, &course, "Ramp", {0, 0, 60}, 6, 14, 3, {{0.9f, 0.9f, 0.95f, 1}, "stripes", {3, 1}});
  AddBox(world, &course, "Wall", {0, 1.5f, 180}, {20, 3, 1}, {{0.75f, 0.2f, 0.2f, 1}, "stripes", {5, 1}});
  for (int i = 0; i < 12; ++i) {
    // Posts stand every 15 m from z = 10 to z = 175, just short of the wall, and 1 m outside the
    // road's edges at x = -4 and 4.
    float z = 10.0f + 15.0f * static_cast<float>(i);
    AddCylinder(world, &course, "PostL" + std::to_string(i), {-5, 0.6f, z}, 0.12f, 1.2f, {{1, 1, 1, 1}});
    AddCylinder(world, &course, "PostR" + std::to_string(i), {5, 0.6f, z}, 0.12f, 1.2f, {{1, 1, 1, 1}});
  }
}

engine::Object& SpawnTestBike(engine::World& world, glm::vec3 position) {
  engine::Object& bike = world.Instantiate(BikeTemplate(), position, glm::quat(1, 0, 0, 0));
  if (auto* control = bike.GetComponent<BikeControl>()) {
    control->SetEnabled(true);
    control->activeControl = true;
    control->HandleBikeSounds(false);  // the engine is heard from the start
  }
  return bike;
}

void BuildTestTrack(engine::World& world) {
  AddDaylight(world, 60.0f, 320.0f);

  BuildTestTrackCourse(world);
  engine::Object& bike = SpawnTestBike(world);

  auto& director = world.Build("TrackDirector", [&](engine::Object& o) {
    o.AddComponent<TrackDirector>();
    o.AddComponent<TrackFallReset>().bike = bike.GetComponent<engine::Rigidbody>();
  });
  // Filled in by the callback below and dereferenced afterwards, so the camera must be built
  // before the interface.
  BikeCamera* follow = nullptr;
  world.Build("Main Camera", [&](engine::Object& cam) {
    cam.AddComponent<engine::CameraComponent>().fieldOfView = 60.0f;
    follow = &cam.AddComponent<BikeCamera>();
    follow->target = &bike;
    follow->target2 = bike.Find("CameraTarget");
    follow->lineOfSightMask = 1u << 0;  // the course's solid pieces block the view
  });
  if (auto* control = bike.GetComponent<BikeControl>()) {
    BuildTestTrackInterface(world, *control, *follow);
    if (engine::Object* canvas = world.Find("Canvas"))  // the pause panel's settings
      director.GetComponent<TrackDirector>()->settings = canvas->GetComponentInChildren<SoundManager>(true);
  }
}

}  // namespace game
