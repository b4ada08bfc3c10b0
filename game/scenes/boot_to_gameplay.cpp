/*
 * Loads the gameplay scene as soon as its object starts.
 */
#include "game/scenes/boot_to_gameplay.h"

#include "engine/core/world.h"
#include "game/scenes/scenes.h"

namespace game {

void BootToGameplay::OnStart() { world().LoadScene(kGameplayScene); }

}  // namespace game
