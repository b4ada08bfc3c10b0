/*
 * Registers a builder for each scene id, so that a scene is constructed in code when it is loaded.
 * Each builder makes the persistent objects first and the scene's own content second, so the
 * content can count on game state and sound whichever scene is loaded first.
 */
#include "game/scenes/scenes.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/frontend/frontend_scenes.h"
#include "game/content/ride_scene.h"
#include "game/play/gameplay_scene.h"
#include "game/scenes/test_track.h"

namespace game {

void RegisterScenes(engine::World& world) {
  world.RegisterScene(kConsentScene, "consent", [](engine::World& w) {
    BuildPersistentObjects(w);
    BuildConsentScene(w);
  });
  world.RegisterScene(kMenuScene, "menu", [](engine::World& w) {
    BuildPersistentObjects(w);
    BuildMenuScene(w);
  });
  world.RegisterScene(kGameplayScene, "gameplay", [](engine::World& w) {
    BuildPersistentObjects(w);
    BuildGameplayScene(w);
  });
  world.RegisterScene(kTestTrackScene, "test track", [](engine::World& w) {
    BuildPersistentObjects(w);
    BuildTestTrack(w);
  });
  world.RegisterScene(content::kRideScene, "ride", [](engine::World& w) {
    BuildPersistentObjects(w);
    content::BuildRideScene(w);
  });
}

}  // namespace game
