#pragma once
// The world: every live object, the clock, timed routines, engine services and scenes.
// One world runs the whole game; tests make their own and drive Frame() by hand.
//
// Order of work inside one Frame(realElapsed):
//   1. clock advanced (stall cap), FrameStart hooks (keys are read here)
//   2. Input hooks: queued pointer events reach the interface's widgets
//   3. OnStart for components enabled since the last frame
//   4. for each physics step due: OnPhysicsStep of every component, then PhysicsStep
//      hooks (the physics world steps and delivers trigger and collision events)
//   5. OnFrame of every component
//   6. timed routines whose wait is over resume
//   7. OnLateFrame of every component, then LateFrame hooks (ad and analytics
//      deliveries, the ad overlay, audio); nothing draws here: the runner draws the
//      frame after Frame() returns
//   8. objects marked destroyed are destroyed; a requested scene load happens
//   9. FrameEnd hooks
//
// The deferral rule: game code runs only inside the world's busy scope (a frame, a
// build, a scene load, a destroy pass, or a BusyScope an engine system opens around
// its own calls into components). Inside it nothing is freed: Destroy marks the object
// and it is destroyed when the outermost scope ends (in a frame: at step 8); a scene
// load always waits for the end of the frame. An object marked for destruction gets
// no further start, frame, physics, trigger, collision or routine calls. Loops over
// components and hooks work on snapshots, so the code they call may add or remove both.
//
// Ownership: the world owns the services installed into it (Install) and ends them
// after its objects, in reverse order; a service owned elsewhere registers with
// Provide and its handle withdraws it. AddHook returns a handle that unregisters the
// hook when it goes. Inside a phase hooks run by their HookOrder key (hook_order.h,
// the one list of that order).
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/game_clock.h"
#include "engine/core/hook_handle.h"
#include "engine/core/hook_order.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/work_observer.h"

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

enum class Phase { FrameStart, Input, PhysicsStep, LateFrame, FrameEnd };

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
  // creation order, once every field has been set. Outside a frame, a tree that destroyed
  // itself while being created (a later copy of a class-wide object) is freed before
  // Build returns: a caller that may build such a copy keeps a WeakRef, not the reference.
  Object& Build(std::string name, const std::function<void(Object&)>& build, Object* parent = nullptr);
  Object& Instantiate(const Template& tmpl, Object* parent = nullptr);
  Object& Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                      Object* parent = nullptr);
  // Root objects in creation order.
  std::vector<Object*> roots() const;
  // Finds by "/"-separated name path from a root ("Canvas/Menu/Play"); includes inactive.
  Object* Find(std::string_view path) const;
  // The first T under the roots, in creation order (a walk of the whole tree: not for
  // every frame).
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (Object* root : roots())
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  std::size_t objectCount() const { return objects_.size(); }
  // Destroys an object at once, or when the running busy scope ends (tests,
  // shutdown). Prefer Object::Destroy.
  void DestroyNow(Object& object);

  // The world whose code is running on this thread: the innermost one inside a frame,
  // build, scene load or destroy pass; outside them the newest living world.
  static World* Current();

  // Opens the busy scope around an engine system's own calls into game code made
  // outside a frame (tests stepping physics by hand): destruction waits for its end.
  class BusyScope {
  public:
    explicit BusyScope(World& world);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    World& world_;
    World* previous_;
  };
  bool busy() const { return Busy(); }

  // Told around every call into a component's per-frame code and into every hook
  // (see WorkObserver); benchmarks split a frame's time with it. nullptr removes it.
  void SetWorkObserver(WorkObserver* observer);
  WorkObserver* workObserver() const { return observer_; }

  // --- routines, random, services ----------------------------------------------
  RoutineScheduler& routines() { return *routines_; }
  Random& random() { return random_; }

  // Services. Install makes one the world owns (ended after every object, in reverse
  // install order) and registers it as service<T>(); Alias registers an installed one
  // under a further type. Provide registers one owned elsewhere for as long as the
  // returned handle lives.
  template <class T, class... Args>
  T& Install(Args&&... args) {
    return Install<T>(std::make_unique<T>(std::forward<Args>(args)...));
  }
  template <class T>
  T& Install(std::unique_ptr<T> service) {
    ENGINE_CHECK(service != nullptr, "a null service was installed");
    T& ref = *service;
    owned_.push_back(std::make_unique<Owned<T>>(std::move(service)));
    ownedRegistrations_.push_back(Register(SlotOf<T>(), &ref));
    return ref;
  }
  template <class As, class T>
  void Alias(T& installed) {
    ENGINE_CHECK(Owns(&installed), "an alias names a service the world does not own");
    ownedRegistrations_.push_back(Register(SlotOf<As>(), static_cast<As*>(&installed)));
  }
  template <class T>
  [[nodiscard]] ServiceHandle Provide(T* service) {
    return Register(SlotOf<T>(), service);
  }
  template <class T>
  T* service() const {
    // Components ask every frame: an index, not a search by type name.
    const std::size_t slot = SlotOf<T>();
    return slot < services_.size() && services_[slot] ? static_cast<T*>(services_[slot]->service) : nullptr;
  }

  // Hooks for engine systems (physics, input, audio, ads). Called by `order` (see
  // hook_order.h), equal keys in add order; hooks added while a phase runs wait for its
  // next run, removed ones are skipped. For PhysicsStep the argument is the step
  // length; otherwise the frame's game time.
  [[nodiscard]] HookHandle AddHook(Phase phase, HookOrder order, std::function<void(double)> hook);

  // Class-wide instances (see WorldInstance): the component registered under `key`.
  Component* InstanceOf(const void* key) const;
  void SetInstance(const void* key, Component* instance);

  // --- scenes -----------------------------------------------------------------
  using SceneBuilder = std::function<void(World&)>;
  void RegisterScene(int index, std::string name, SceneBuilder builder);
  bool hasScene(int index) const { return scenes_.count(index) > 0; }
  // Loads at the end of the current frame (of the next one, if no frame is running).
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
  void ForEachInPass(std::vector<Component*>& list, unsigned char pass, F&& f);

  GameClock clock_;
  FrameStepper stepper_;
  RoutineScheduler::Clock routineClock_;
  std::unique_ptr<RoutineScheduler> routines_;
  Random random_;
  std::vector<std::unique_ptr<Object>> objects_;
  // Per pass (physics step, frame, late frame): the live components that may have work
  // in it, in creation order. One that turns out not to implement the pass leaves it.
  std::vector<Component*> physicsPass_, framePass_, latePass_;
  std::vector<Component*> passScratch_;  // storage of the running pass's snapshot
  bool destroyPending_ = false;  // an object was marked for destruction since the last flush
  std::vector<Component*> pendingStart_;
  int buildDepth_ = 0;
  std::vector<Object*> pendingAwake_;
  bool inFrame_ = false;
  int callbackDepth_ = 0;  // inside a component's lifecycle hook
  // Destruction waits while a frame, a build or a component hook is running, so no
  // component is freed while its own code runs.
  bool Busy() const { return inFrame_ || buildDepth_ > 0 || callbackDepth_ > 0 || busyScopes_ > 0; }
  struct OwnedBase {
    virtual ~OwnedBase() = default;
    virtual const void* get() const = 0;
  };
  template <class T>
  struct Owned : OwnedBase {
    explicit Owned(std::unique_ptr<T> p) : ptr(std::move(p)) {}
    const void* get() const override { return ptr.get(); }
    std::unique_ptr<T> ptr;
  };
  struct ServiceSlot {
    void* service = nullptr;
  };
  struct HookEntry {
    std::function<void(double)> fn;
    HookOrder order = HookOrder::Test;
    bool active = true;
  };
  // Each service type's index into services_, numbered on first use (the same in every world).
  template <class T>
  static std::size_t SlotOf() {
    if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
      return SlotOf<std::remove_cv_t<T>>();
    } else {
      static const std::size_t slot = NewSlot();
      return slot;
    }
  }
  static std::size_t NewSlot();
  ServiceHandle Register(std::size_t slot, void* service);
  bool Owns(const void* service) const;
  void RunHooks(Phase phase, double arg);
  void EndServices();

  int busyScopes_ = 0;
  WorkObserver* observer_ = nullptr;
  std::vector<std::shared_ptr<ServiceSlot>> services_;  // by SlotOf<T>()
  std::map<Phase, std::vector<std::shared_ptr<HookEntry>>> hooks_;
  std::vector<HookEntry*> hookScratch_;  // storage of the running phase's snapshot
  int hookRuns_ = 0;             // phases running (nested: a hook that runs a frame)
  bool hooksWithdrawn_ = false;  // hooks withdrawn while one ran, still to erase
  std::map<const void*, WeakRef<Component>> instances_;
  std::vector<std::unique_ptr<OwnedBase>> owned_;  // install order
  std::vector<ServiceHandle> ownedRegistrations_;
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

}  // namespace engine

// Class-wide instances per world and ClaimInstance, which game code reaches through here.
#include "engine/core/world_instance.h"
