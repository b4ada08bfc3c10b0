/*
 * Loads the test track scene as soon as its object starts.
 */
#include "game/scenes/boot_to_track.h"

#include "engine/core/world.h"
#include "game/scenes/scenes.h"

namespace game {

void BootToTrack::OnStart() { world().LoadScene(kTestTrackScene); }

}  // namespace game
