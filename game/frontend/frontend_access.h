#pragma once
// Small helpers the front-end components share: the sound object, analytics through
// the game state, the device services, and showing or hiding an optional object.
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"
#include "engine/platform/device_services.h"
#include "game/state/game_stat.h"
#include "game/state/sound_handler.h"

namespace game {

// Plays effect `id` when the sound object exists.
inline void PlayEffect(int id) {
  if (SoundHandler* s = SoundHandler::instance.get()) s->PlaySFX(id);
}

// Sends an analytics event through the game state, when one exists.
inline void SendEvent(std::string_view name) {
  if (GameStat* g = GameStat::instance.get()) g->CustomEvent(name);
}

inline engine::DeviceServices* Devices(engine::World& world) { return world.service<engine::DeviceServices>(); }

// Shows or hides an object the scene may have left empty.
inline void SetShown(const engine::WeakRef<engine::Object>& o, bool shown) {
  if (engine::Object* obj = o.get()) obj->SetActive(shown);
}
inline bool Shown(const engine::WeakRef<engine::Object>& o) { return o && o->activeSelf(); }

}  // namespace game
