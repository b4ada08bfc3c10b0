/*
 * Keeps a level and vehicle choice in the world's content library and builds a scene from it: the
 * camera, then the ride, then the camera aimed at the ridden vehicle. The choice is stored
 * unchecked and clamped at build time, so SetRideChoice must run before BuildRideScene to affect
 * it. Without a level or a usable vehicle the build logs an error and returns before creating
 * anything.
 */
#include "game/content/ride_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "game/vehicle/chase_camera.h"

namespace game::content {

void SetRideChoice(engine::World& world, int level, int vehicle) {
  ContentLibrary& library = ContentOf(world);
  library.rideLevel = level;
  library.rideVehicle = vehicle;
}

int RideLevelChoice(engine::World& world) { return ContentOf(world).rideLevel; }

void BuildRideScene(engine::World& world) {
  ContentLibrary& library = ContentOf(world);
  const ContentSet& content = library.set();
  if (content.levels.empty()) {
    engine::log::Error("ride: no level could be loaded");
    return;
  }
  // Out-of-range choices fall back to the nearest one that exists.
  const auto level = static_cast<std::size_t>(std::clamp(library.rideLevel, 0, static_cast<int>(content.levels.size()) - 1));
  int vehicle = std::clamp(library.rideVehicle, 0, kVehicles - 1);
  // The clamp bounds the index, but the slot may still be empty: choice 9 becomes 6, and if slot 6
  // holds nothing, vehicle 0 is tried.
  if (!content.vehicles[static_cast<std::size_t>(vehicle)]) vehicle = 0;
  if (!content.vehicles[static_cast<std::size_t>(vehicle)]) {
    engine::log::Error("ride: no vehicle could be loaded");
    return;
  }
  // The chase camera first, so that a cutscene's camera, shown later, is the one drawn.
  ChaseCamera* chase = nullptr;
  world.Build("Main Camera", [&](engine::Object& cam) {
    cam.AddComponent<engine::CameraComponent>().fieldOfView = 60.0f;
    chase = &cam.AddComponent<ChaseCamera>();
    chase->distance = 7.0f;
    chase->height = 2.6f;
  });
  LevelRide& ride =
      StartRide(world, content.levels[level], *content.vehicles[static_cast<std::size_t>(vehicle)], /*cutscene=*/true);
  engine::log::Info("ride: " + content.levels[level].name + " (" + content.levels[level].file + ")");
  // The vehicle exists only once StartRide has returned, so the camera built earlier gets its
  // target here, before Snap.
  chase->target = ride.vehicle.get();
  chase->Snap();
}

}  // namespace game::content
