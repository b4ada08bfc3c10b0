#pragma once
// A class-wide instance held per world: `static WorldInstance<GameStat> instance;` reads
// like a plain static reference (`GameStat::instance->x`, `if (GameStat::instance)`),
// but each world keeps its own, so two worlds in one process never see each other's.
// Reads go to the world whose code is running (World::Current): inside a frame, a
// build, a scene load or a destroy pass that world; outside them the newest world.
#include <cstddef>

#include "engine/core/world.h"

namespace engine {

template <class T>
class WorldInstance {
public:
  T* get() const {
    World* w = World::Current();
    return w ? in(*w) : nullptr;
  }
  T* in(const World& world) const { return static_cast<T*>(world.InstanceOf(this)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const WorldInstance& a, const T* b) { return a.get() == b; }

  void Set(World& world, T* self) { world.SetInstance(this, self); }
  // `instance = this;` from a component's own code: the instance of its world.
  WorldInstance& operator=(T* self) {
    if (self) Set(self->world(), self);
    else if (World* w = World::Current()) w->SetInstance(this, nullptr);
    return *this;
  }
  WorldInstance& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
};

// The "first instance stays, a later copy destroys itself" rule, in self's world:
// returns true when `self` became the instance; otherwise destroys self's object (it
// then gets no OnEnable, OnStart or frame calls) and returns false.
template <class T>
bool ClaimInstance(WorldInstance<T>& instance, T* self, bool keepAcrossLoads = true) {
  World& world = self->world();
  // An instance on its way out (destroyed, not yet freed) no longer holds the place.
  if (T* current = instance.in(world); current && current != self && !current->object().destroying()) {
    self->object().Destroy();
    return false;
  }
  instance.Set(world, self);
  if (keepAcrossLoads) {
    Object* root = &self->object();
    while (root->parent()) root = root->parent();
    root->KeepAcrossLoads();
  }
  return true;
}

}  // namespace engine
