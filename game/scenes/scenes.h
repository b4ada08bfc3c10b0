#pragma once
// The game's scenes, built the way a scene file would wire them: consent (0),
// menu (1), gameplay (2), plus the vehicle test track.
#include "game/state/scene_ids.h"

namespace engine {
class World;
}

namespace game {

void RegisterScenes(engine::World& world);

// The objects that live for the whole run (game state, sound, analytics sink). Every
// scene that can be the first one builds them; later copies remove themselves.
void BuildPersistentObjects(engine::World& world);

}  // namespace game
