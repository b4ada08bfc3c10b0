#pragma once
// Base of every game component. The world calls the virtual hooks below; a component
// overrides those it needs. Hooks run only while the component is enabled and its
// object is active in the hierarchy, except OnCreate and OnDestroy.
#include <string>

#include "engine/core/check.h"
#include "engine/core/routine.h"
#include "engine/core/weak_ref.h"

namespace engine {

class Object;
class Node;
class World;
class ColliderComponent;
struct Collision;

class Component : public Lifetime {
public:
  Component() = default;
  ~Component() override = default;

  Object& object() const {
    ENGINE_CHECK(!destroyed_, "a component was used after its OnDestroy");
    return *object_;
  }
  Node& node() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Starts a timed routine owned by this component's object: its first step runs inside
  // this call; it stops when the object is deactivated or destroyed. Returns false (and
  // runs nothing) when the object is inactive.
  bool StartRoutine(Routine routine);
  void StopAllRoutines();

  // Lifecycle, in the order the world calls them.
  virtual void OnCreate() {}        // once, when the object is first active
  virtual void OnEnable() {}        // component enabled and object active
  virtual void OnStart() {}         // once, before the first frame or physics step
  // The per-step and per-frame hooks. The world calls each only on components that
  // override it: these no-op versions take the component off that pass's list the
  // first time they run (so an override never calls them; there is nothing to call).
  virtual void OnPhysicsStep() { passes_ &= static_cast<unsigned char>(~kPhysicsPass); }  // every fixed physics step (0.02 s of game time)
  virtual void OnFrame() { passes_ &= static_cast<unsigned char>(~kFramePass); }          // every frame
  virtual void OnLateFrame() { passes_ &= static_cast<unsigned char>(~kLatePass); }       // every frame, after all OnFrame and routines
  virtual void OnDisable() {}
  virtual void OnDestroy() {}       // once, if OnCreate ran
  // Physics contacts, delivered after the physics step (see the physics layer).
  virtual void OnTriggerEnter(ColliderComponent&) {}
  virtual void OnTriggerExit(ColliderComponent&) {}
  virtual void OnCollision(const Collision&) {}

private:
  friend class Object;
  friend class World;
  static constexpr unsigned char kPhysicsPass = 1, kFramePass = 2, kLatePass = 4;
  Object* object_ = nullptr;
  unsigned char passes_ = kPhysicsPass | kFramePass | kLatePass;  // passes it may have work in
  bool enabled_ = true;
  bool created_ = false;   // OnCreate ran
  bool started_ = false;   // OnStart ran
  bool destroyed_ = false; // OnDestroy ran
  bool enabledCalled_ = false;  // OnEnable delivered, OnDisable pending
};

}  // namespace engine
