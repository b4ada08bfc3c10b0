#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "engine/core/log.h"

namespace engine {

namespace {

// Worlds alive on this thread (newest last) and the innermost one running code.
thread_local std::vector<World*> t_worlds;
thread_local World* t_current = nullptr;

// Makes `world` the current one for the extent of a call into game code.
class Entered {
public:
  explicit Entered(World* world) : previous_(t_current) { t_current = world; }
  ~Entered() { t_current = previous_; }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

private:
  World* previous_;
};

}  // namespace

World::World() : routines_(std::make_unique<RoutineScheduler>(routineClock_)) { t_worlds.push_back(this); }

World::~World() {
  Entered entered(this);
  // Objects first, while every service is alive (their OnDestroy may still use them),
  // then the services, newest first.
  inFrame_ = false;
  buildDepth_ = callbackDepth_ = busyScopes_ = 0;
  for (auto& o : objects_) o->MarkDestroying();
  FlushDestroyed();
  routines_.reset();
  EndServices();
  hooks_.clear();
  std::erase(t_worlds, this);
}

void World::EndServices() {
  ownedRegistrations_.clear();
  while (!owned_.empty()) {
    auto last = std::move(owned_.back());
    owned_.pop_back();
    last.reset();
  }
  services_.clear();
}

World* World::Current() {
  if (t_current) return t_current;
  return t_worlds.empty() ? nullptr : t_worlds.back();
}

World::BusyScope::BusyScope(World& world) : world_(world), previous_(t_current) {
  ++world_.busyScopes_;
  t_current = &world_;
}

World::BusyScope::~BusyScope() {
  --world_.busyScopes_;
  t_current = previous_;
  if (!world_.Busy()) {
    Entered entered(&world_);
    world_.FlushDestroyed();
  }
}

std::size_t World::NewSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

ServiceHandle World::Register(std::size_t index, void* service) {
  auto slot = std::make_shared<ServiceSlot>();
  slot->service = service;
  if (services_.size() <= index) services_.resize(index + 1);
  services_[index] = slot;
  std::weak_ptr<ServiceSlot> weak = slot;
  return ServiceHandle(
      [this, index, weak] {
        if (index < services_.size() && services_[index] && services_[index] == weak.lock()) services_[index].reset();
      },
      slot);
}

bool World::Owns(const void* service) const {
  return std::any_of(owned_.begin(), owned_.end(), [&](auto& o) { return o->get() == service; });
}

HookHandle World::AddHook(Phase phase, HookOrder order, std::function<void(double)> hook) {
  auto entry = std::make_shared<HookEntry>();
  entry->fn = std::move(hook);
  entry->order = order;
  auto& list = hooks_[phase];
  // After every hook of the same or an earlier key (a running phase's snapshot is its own).
  auto at = std::upper_bound(list.begin(), list.end(), order, [](HookOrder o, const auto& e) { return o < e->order; });
  list.insert(at, entry);
  std::weak_ptr<HookEntry> weak = entry;
  return HookHandle(
      [this, phase, weak] {
        auto e = weak.lock();
        if (!e) return;
        e->active = false;
        if (hookRuns_ > 0) {
          hooksWithdrawn_ = true;  // the running phases hold it: erased after them
          return;
        }
        auto& v = hooks_[phase];
        v.erase(std::remove(v.begin(), v.end(), e), v.end());
      },
      entry);
}

void World::RunHooks(Phase phase, double arg) {
  auto it = hooks_.find(phase);
  if (it == hooks_.end()) return;
  // Over a snapshot: hooks may add or remove hooks. A hook withdrawn meanwhile stays in
  // the list, inactive, until no phase runs, so the snapshot's pointers stay good. The
  // snapshot reuses the last one's storage (a nested run finds it taken and makes its own).
  std::vector<HookEntry*> snapshot;
  snapshot.swap(hookScratch_);
  snapshot.clear();
  for (const auto& h : it->second) snapshot.push_back(h.get());
  struct Running {
    World& w;
    explicit Running(World& world) : w(world) { ++w.hookRuns_; }
    ~Running() {
      if (--w.hookRuns_ > 0 || !w.hooksWithdrawn_) return;
      w.hooksWithdrawn_ = false;
      for (auto& [p, v] : w.hooks_) std::erase_if(v, [](const auto& e) { return !e->active; });
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  };
  {
    Running running(*this);
    const Work work = phase == Phase::PhysicsStep ? Work::PhysicsStepHook : Work::Hook;
    for (HookEntry* h : snapshot)
      if (h->active) {
        WorkScope scope(observer_, work);
        h->fn(arg);
      }
  }
  snapshot.clear();
  hookScratch_.swap(snapshot);
}

void World::SetWorkObserver(WorkObserver* observer) {
  observer_ = observer;
  routines_->SetWorkObserver(observer);
}

Component* World::InstanceOf(const void* key) const {
  auto it = instances_.find(key);
  return it == instances_.end() ? nullptr : it->second.get();
}

void World::SetInstance(const void* key, Component* instance) {
  if (instance) instances_[key] = instance;
  else instances_.erase(key);
}

template <class F>
void World::ForEachInPass(std::vector<Component*>& list, unsigned char pass, F&& f) {
  // Nothing is freed while a frame runs (destruction is deferred), so raw pointers in
  // the snapshot stay valid; components added during the pass wait for the next one.
  // The snapshot reuses the last pass's storage (a nested pass makes its own).
  std::vector<Component*> snapshot;
  snapshot.swap(passScratch_);
  snapshot.assign(list.begin(), list.end());
  bool left = false;
  for (Component* c : snapshot) {
    if (!(c->passes_ & pass)) continue;
    if (c->enabledCalled_ && c->started_ && !c->object_->destroying_) {
      WorkScope scope(observer_, Work::Component);
      f(*c);
      left = left || !(c->passes_ & pass);
    }
  }
  if (left) std::erase_if(list, [pass](Component* c) { return !(c->passes_ & pass); });
  snapshot.clear();
  passScratch_.swap(snapshot);
}

void World::Frame(double realElapsed) {
  Entered entered(this);
  inFrame_ = true;
  int steps = stepper_.Advance(clock_, realElapsed);
  ++clock_.frame;
  routineClock_ = {clock_.time, clock_.realTime, clock_.frame};
  RunHooks(Phase::FrameStart, clock_.deltaTime);
  RunHooks(Phase::Input, clock_.deltaTime);

  // OnStart, including components enabled by other components' OnStart.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : batch)
      if (c->enabledCalled_ && !c->started_ && !c->object_->destroying_) {
        c->started_ = true;
        WorkScope scope(observer_, Work::Component);
        c->OnStart();
      }
  }

  for (int i = 0; i < steps; ++i) {
    clock_.fixedTime += clock_.fixedDeltaTime;
    clock_.inPhysicsStep = true;
    ForEachInPass(physicsPass_, Component::kPhysicsPass, [](Component& c) { c.OnPhysicsStep(); });
    RunHooks(Phase::PhysicsStep, clock_.fixedDeltaTime);
    clock_.inPhysicsStep = false;
  }

  ForEachInPass(framePass_, Component::kFramePass, [](Component& c) { c.OnFrame(); });
  routines_->Tick();
  ForEachInPass(latePass_, Component::kLatePass, [](Component& c) { c.OnLateFrame(); });
  RunHooks(Phase::LateFrame, clock_.deltaTime);

  inFrame_ = false;
  FlushDestroyed();
  if (backgroundLoad_) {
    ++backgroundFrames_;
    backgroundLoad_->progress = std::min(0.9f, 0.3f * static_cast<float>(backgroundFrames_));
    if (backgroundFrames_ >= 3) {
      auto load = std::move(backgroundLoad_);
      backgroundLoad_.reset();
      inFrame_ = false;
      DoSceneLoad(load->sceneIndex);
      load->progress = 1.0f;
      load->isDone = true;
    }
  }
  if (requestedScene_ >= 0) {
    int index = requestedScene_;
    requestedScene_ = -1;
    inFrame_ = false;
    DoSceneLoad(index);
  }
  inFrame_ = true;
  RunHooks(Phase::FrameEnd, clock_.deltaTime);
  inFrame_ = false;
}

void World::RunFor(double seconds, double dt) {
  double target = clock_.realTime + seconds - 1e-9;
  while (clock_.realTime < target) Frame(std::min(dt, target - clock_.realTime + 1e-9));
}

Object& World::CreateObject(std::string name, Object* parent) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
  Object& o = *objects_.back();
  if (parent) {
    o.node_.parent_ = &parent->node_;
    parent->node_.children_.push_back(&o.node_);
  }
  return o;
}

Object& World::Build(std::string name, const std::function<void(Object&)>& build, Object* parent) {
  Entered entered(this);
  ++buildDepth_;
  Object& o = CreateObject(std::move(name), parent);
  if (build) build(o);
  if (--buildDepth_ == 0) {
    auto batch = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (Object* obj : batch) Awaken(*obj);
    if (!Busy()) FlushDestroyed();
  }
  return o;
}

Object& World::Instantiate(const Template& tmpl, Object* parent) {
  return Build(tmpl.name, tmpl.build, parent);
}

Object& World::Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                           Object* parent) {
  return Build(tmpl.name, [&](Object& root) {
    root.node().SetPosition(position);
    root.node().SetRotation(rotation);
    if (tmpl.build) tmpl.build(root);
  }, parent);
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->parent()) out.push_back(o.get());
  return out;
}

Object* World::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent() || o->name != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Object* found = o->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void World::DestroyNow(Object& object) {
  object.MarkDestroying();
  routines_->StopInactive();
  FlushDestroyed();  // waits for the end of a running busy scope
}

// --- lifecycle ---------------------------------------------------------------------

void World::ComponentAdded(Component& c) {
  physicsPass_.push_back(&c);
  framePass_.push_back(&c);
  latePass_.push_back(&c);
  if (buildDepth_ > 0) {
    // Awakened when the build ends; remember the object once.
    Object* o = c.object_;
    if (!o->awakePending_) {
      o->awakePending_ = true;
      pendingAwake_.push_back(o);
    }
    return;
  }
  SetComponentEnabledState(c);
}

void World::Awaken(Object& object) {
  object.awakePending_ = false;
  // Components added to this object later in the same build are included, in order.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    SetComponentEnabledState(c);
  }
}

void World::SetComponentEnabledState(Component& c) {
  if (buildDepth_ > 0) return;
  ++callbackDepth_;
  DeliverState(c);
  --callbackDepth_;
}

void World::DeliverState(Component& c) {
  Object& o = *c.object_;
  bool active = o.activeInHierarchy() && !o.destroying_;
  if (active && !c.created_) {
    c.created_ = true;
    c.OnCreate();
    active = o.activeInHierarchy() && !o.destroying_;
  }
  bool should = active && c.enabled_;
  if (should && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStart_.push_back(&c);
  } else if (!should && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void World::ActivationChanged(Object& object) {
  if (buildDepth_ > 0) return;
  DeliverEnableState(object);
  if (!object.activeInHierarchy()) routines_->StopInactive();
  if (!Busy()) FlushDestroyed();
}

void World::DeliverEnableState(Object& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) SetComponentEnabledState(*object.components_[i]);
  auto children = object.node_.children_;
  for (Node* n : children) DeliverEnableState(n->object());
}

void World::DestroyTree(Object& object) {
  auto children = object.node_.children_;
  for (Node* n : children) DestroyTree(n->object());
  // Index loops: a hook may add components to its own object (they are never created,
  // the object being on its way out, so they get no OnDestroy either).
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      c.OnDisable();
    }
  }
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.created_ && !c.destroyed_) {
      c.OnDestroy();
      c.destroyed_ = true;  // from here on a use of the component is a programming error
    }
  }
  object.Expire();
}

void World::FlushDestroyed() {
  if (Busy() || !destroyPending_) return;
  Entered entered(this);
  // OnDisable / OnDestroy for every dying tree, from its root down. Hooks may mark more
  // objects or create new ones (index loops: objects_ may grow); passes repeat until
  // every marked object had its OnDestroy, so none is freed without it.
  ++callbackDepth_;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    Object& o = *objects_[i];
    bool rootOfDying = o.destroying_ && o.alive() && (!o.parent() || !o.parent()->destroying_);
    if (rootOfDying) DestroyTree(o);
  }
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]->destroying_ && objects_[i]->alive()) {
        DestroyTree(*objects_[i]);
        again = true;
      }
  }
  --callbackDepth_;
  std::unordered_set<const Component*> dying;
  for (auto& o : objects_)
    if (o->destroying_)
      for (auto& c : o->components_) dying.insert(c.get());
  auto isDying = [&](Component* c) { return dying.count(c) > 0; };
  for (auto* list : {&physicsPass_, &framePass_, &latePass_}) std::erase_if(*list, isDying);
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isDying), pendingStart_.end());
  routines_->StopInactive();
  // Detach from surviving parents (one pass over each such parent's children, however
  // many of them go), then free.
  std::vector<Node*> parents;
  for (auto& o : objects_)
    if (o->destroying_ && o->node_.parent_ && !o->node_.parent_->object().destroying_)
      parents.push_back(o->node_.parent_);
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  for (Node* p : parents) std::erase_if(p->children_, [](Node* c) { return c->object().destroying_; });
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroying_; }),
                 objects_.end());
  destroyPending_ = false;
}

// --- scenes ----------------------------------------------------------------------------

void World::RegisterScene(int index, std::string name, SceneBuilder builder) {
  scenes_[index] = {std::move(name), std::move(builder)};
}

void World::LoadScene(int index) { requestedScene_ = index; }

std::shared_ptr<SceneLoad> World::LoadSceneInBackground(int index) {
  backgroundLoad_ = std::make_shared<SceneLoad>();
  backgroundLoad_->sceneIndex = index;
  backgroundFrames_ = 0;
  return backgroundLoad_;
}

std::string World::activeSceneName() const {
  auto it = scenes_.find(activeScene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void World::DoSceneLoad(int index) {
  Entered entered(this);
  auto it = scenes_.find(index);
  if (it == scenes_.end()) {
    log::Error("scene " + std::to_string(index) + " is not registered; staying in the current scene");
    return;
  }
  for (auto& o : objects_)
    if (!o->parent() && !o->kept_) o->MarkDestroying();
  FlushDestroyed();
  activeScene_ = index;
  clock_.sceneLoadTime = clock_.time;
  ++buildDepth_;
  it->second.builder(*this);
  if (--buildDepth_ == 0) {
    auto batch = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (Object* obj : batch) Awaken(*obj);
    if (!Busy()) FlushDestroyed();
  }
  if (onSceneLoaded) onSceneLoaded(index);
}

}  // namespace engine
