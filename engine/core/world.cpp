#include "engine/core/world.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/log.h"

namespace engine {

World::World() : routines_(std::make_unique<RoutineScheduler>(routineClock_)) {}

World::~World() {
  // Destroy everything while the world's members are still alive.
  inFrame_ = false;
  for (auto& o : objects_) o->MarkDestroying();
  FlushDestroyed();
  routines_.reset();
}

template <class F>
void World::ForEachLive(F&& f) {
  // Nothing is freed while a frame runs (destruction is deferred), so raw pointers in
  // the snapshot stay valid; components added during the pass wait for the next one.
  std::vector<Component*> snapshot = components_;
  for (Component* c : snapshot)
    if (c->enabledCalled_ && !c->object_->destroying_) f(*c);
}

void World::Frame(double realElapsed) {
  inFrame_ = true;
  int steps = stepper_.Advance(clock_, realElapsed);
  ++clock_.frame;
  routineClock_ = {clock_.time, clock_.realTime, clock_.frame};
  for (auto& h : hooks_[Phase::FrameStart]) h(clock_.deltaTime);

  // OnStart, including components enabled by other components' OnStart.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : batch)
      if (c->enabledCalled_ && !c->started_ && !c->object_->destroying_) {
        c->started_ = true;
        c->OnStart();
      }
  }

  for (int i = 0; i < steps; ++i) {
    clock_.fixedTime += clock_.fixedDeltaTime;
    clock_.inPhysicsStep = true;
    ForEachLive([](Component& c) {
      if (c.started_) c.OnPhysicsStep();
    });
    for (auto& h : hooks_[Phase::PhysicsStep]) h(clock_.fixedDeltaTime);
    clock_.inPhysicsStep = false;
  }

  ForEachLive([](Component& c) {
    if (c.started_) c.OnFrame();
  });
  routines_->Tick();
  ForEachLive([](Component& c) {
    if (c.started_) c.OnLateFrame();
  });
  for (auto& h : hooks_[Phase::LateFrame]) h(clock_.deltaTime);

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
  for (auto& h : hooks_[Phase::FrameEnd]) h(clock_.deltaTime);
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
  FlushDestroyed();
}

void World::AddHook(Phase phase, std::function<void(double)> hook) {
  hooks_[phase].push_back(std::move(hook));
}

// --- lifecycle ---------------------------------------------------------------------

void World::ComponentAdded(Component& c) {
  components_.push_back(&c);
  if (buildDepth_ > 0) {
    // Awakened when the build ends; remember the object once.
    Object* o = c.object_;
    if (std::find(pendingAwake_.begin(), pendingAwake_.end(), o) == pendingAwake_.end())
      pendingAwake_.push_back(o);
    return;
  }
  SetComponentEnabledState(c);
}

void World::Awaken(Object& object) {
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
  for (auto& c : object.components_) {
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (auto& c : object.components_)
    if (c->created_) c->OnDestroy();
  object.Expire();
}

void World::FlushDestroyed() {
  if (Busy()) return;
  bool any = std::any_of(objects_.begin(), objects_.end(), [](auto& o) { return o->destroying_; });
  if (!any) return;
  // OnDisable / OnDestroy for every dying tree, from its root down. Hooks may mark more
  // objects (handled by the second pass) or create new ones (index loops: objects_ may grow).
  ++callbackDepth_;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    Object& o = *objects_[i];
    bool rootOfDying = o.destroying_ && o.alive() && (!o.parent() || !o.parent()->destroying_);
    if (rootOfDying) DestroyTree(o);
  }
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->destroying_ && objects_[i]->alive()) DestroyTree(*objects_[i]);
  --callbackDepth_;
  std::unordered_set<const Component*> dying;
  for (auto& o : objects_)
    if (o->destroying_)
      for (auto& c : o->components_) dying.insert(c.get());
  auto isDying = [&](Component* c) { return dying.count(c) > 0; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), isDying), components_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isDying), pendingStart_.end());
  routines_->StopInactive();
  // Detach from surviving parents, then free.
  for (auto& o : objects_)
    if (o->destroying_ && o->node_.parent_ && !o->node_.parent_->object().destroying_)
      o->node_.parent_->DetachChild(&o->node_);
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroying_; }),
                 objects_.end());
}

// --- scenes ----------------------------------------------------------------------------

void World::RegisterScene(int index, std::string name, SceneBuilder builder) {
  scenes_[index] = {std::move(name), std::move(builder)};
}

void World::LoadScene(int index) {
  if (inFrame_) {
    requestedScene_ = index;
    return;
  }
  DoSceneLoad(index);
}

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
