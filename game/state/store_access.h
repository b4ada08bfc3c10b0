#pragma once
// The settings store of a world. Every running world has one (the runner and the test
// fixtures install it); a missing store is a programming error.
#include <cassert>

#include "engine/core/world.h"
#include "engine/store/settings_store.h"

namespace game {

inline engine::SettingsStore& Store(engine::World& world) {
  auto* store = world.service<engine::SettingsStore>();
  assert(store && "the world has no settings store");
  return *store;
}

}  // namespace game
