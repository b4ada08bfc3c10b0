#pragma once
// The world: every live object, the clock, timed routines, engine services and scenes.
// One world runs the whole game; tests make their own and drive Frame() by hand.
//
// Order of work inside one Frame(realElapsed):
//   1. clock advanced (stall cap), FrameStart hooks (input is read here)
//   2. OnStart for components enabled since the last frame
//   3. for each physics step due: OnPhysicsStep of every component, then PhysicsStep
//      hooks (the physics world steps and delivers trigger and collision events)
//   4. OnFrame of every component
//   5. timed routines whose wait is over resume
//   6. OnLateFrame of every component, then LateFrame hooks (camera, audio, drawing)
//   7. objects marked destroyed are destroyed; a requested scene load happens
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/game_clock.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"

namespace engine {

// A template object: a named recipe that builds an object tree at run time.
struct Template {
  std::string name;
  std::function<void(Object& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

// Progress of a scene loaded in the background.
struct SceneLoad {
  int sceneIndex = -1;
  float progress = 0.0f;  // 0..1
  bool isDone = false;
};

enum class Phase { FrameStart, PhysicsStep, LateFrame, FrameEnd };

class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- time -------------------------------------------------------------------
  const GameClock& clock() const { return clock_; }
  double timeScale() const { return clock_.timeScale; }
  // Negative, NaN and infinite scales stop game time.
  void SetTimeScale(double scale) { clock_.timeScale = std::isfinite(scale) && scale > 0 ? scale : 0; }
  FrameStepper& stepper() { return stepper_; }
  // Runs one frame that took realElapsed real seconds.
  void Frame(double realElapsed);
  // Runs frames of dt real seconds until `seconds` of real time have passed.
  void RunFor(double seconds, double dt = 1.0 / 60.0);

  // --- objects ----------------------------------------------------------------
  // Creates an object now (its components' OnCreate runs as they are added, unless
  // inside a Build scope).
  Object& CreateObject(std::string name, Object* parent = nullptr);
  // Builds a tree; components' OnCreate/OnEnable run after `build` returns, in
  // creation order, once every field has been set.
  Object& Build(std::string name, const std::function<void(Object&)>& build, Object* parent = nullptr);
  Object& Instantiate(const Template& tmpl, Object* parent = nullptr);
  Object& Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                      Object* parent = nullptr);
  // Root objects in creation order.
  std::vector<Object*> roots() const;
  // Finds by "/"-separated name path from a root ("Canvas/Menu/Play"); includes inactive.
  Object* Find(std::string_view path) const;
  std::size_t objectCount() const { return objects_.size(); }
  // Destroys an object at once (tests, shutdown). Prefer Object::Destroy.
  void DestroyNow(Object& object);

  // --- routines, random, services ----------------------------------------------
  RoutineScheduler& routines() { return *routines_; }
  Random& random() { return random_; }

  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Hooks for engine systems (physics, input, audio, drawing). Called in add order.
  // For PhysicsStep the argument is the step length; otherwise the frame's game time.
  void AddHook(Phase phase, std::function<void(double)> hook);

  // --- scenes -----------------------------------------------------------------
  using SceneBuilder = std::function<void(World&)>;
  void RegisterScene(int index, std::string name, SceneBuilder builder);
  // Loads at the end of the current frame (now, if no frame is running).
  void LoadScene(int index);
  // Loads in the background: progress rises over a few frames, then the scene switches.
  std::shared_ptr<SceneLoad> LoadSceneInBackground(int index);
  int activeSceneIndex() const { return activeScene_; }
  std::string activeSceneName() const;
  // Called after every scene load with the new index (trace, tests).
  std::function<void(int)> onSceneLoaded;

private:
  friend class Object;
  friend class Component;
  void Awaken(Object& object);
  void ComponentAdded(Component& c);
  void ActivationChanged(Object& object);
  void DeliverEnableState(Object& object);
  void SetComponentEnabledState(Component& c);
  void DeliverState(Component& c);
  void DestroyTree(Object& object);
  void FlushDestroyed();
  void DoSceneLoad(int index);
  template <class F>
  void ForEachLive(F&& f);

  GameClock clock_;
  FrameStepper stepper_;
  RoutineScheduler::Clock routineClock_;
  std::unique_ptr<RoutineScheduler> routines_;
  Random random_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Component*> components_;  // every live component, in creation order
  std::vector<Component*> pendingStart_;
  int buildDepth_ = 0;
  std::vector<Object*> pendingAwake_;
  bool inFrame_ = false;
  int callbackDepth_ = 0;  // inside a component's lifecycle hook
  // Destruction waits while a frame, a build or a component hook is running, so no
  // component is freed while its own code runs.
  bool Busy() const { return inFrame_ || buildDepth_ > 0 || callbackDepth_ > 0; }
  std::map<std::type_index, void*> services_;
  std::map<Phase, std::vector<std::function<void(double)>>> hooks_;
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::map<int, SceneEntry> scenes_;
  int activeScene_ = -1;
  int requestedScene_ = -1;
  std::shared_ptr<SceneLoad> backgroundLoad_;
  int backgroundFrames_ = 0;
};

// The "first instance stays, a later copy destroys itself" rule: returns true when
// `self` became the instance; otherwise destroys self's object and returns false.
template <class T>
bool ClaimInstance(WeakRef<T>& instance, T* self, bool keepAcrossLoads = true) {
  if (instance && instance.get() != self) {
    self->object().Destroy();
    return false;
  }
  instance = self;
  if (keepAcrossLoads) {
    Object* root = &self->object();
    while (root->parent()) root = root->parent();
    root->KeepAcrossLoads();
  }
  return true;
}

}  // namespace engine
