/*
 * Links components and objects to the world that drives them. Enabled and active flags are stored
 * here first, then the world is told and delivers the matching callbacks. Destruction has two
 * stages: the whole subtree is marked, then the world frees it at once or, when busy, later.
 */
#include "engine/core/object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// --- Component -------------------------------------------------------------------

Node& Component::node() const { return object().node(); }
World& Component::world() const { return object().world(); }

void Component::SetEnabled(bool enabled) {
  ENGINE_CHECK(!destroyed_, "a destroyed component was enabled or disabled");
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Attach there is no object, so only the flag is kept; the world reads it once the
  // component is added.
  if (object_) object_->world().SetComponentEnabledState(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !object_->destroying();
}

bool Component::StartRoutine(Routine routine) {
  if (!object_ || !object_->activeInHierarchy() || object_->destroying()) {
    log::Warning("a routine cannot start on inactive object " + (object_ ? object_->Path() : std::string("?")));
    return false;
  }
  object_->world().routines().Start(std::move(routine), *object_, this);
  return true;
}

void Component::StopAllRoutines() { world().routines().StopStartedBy(this); }

// --- Object ----------------------------------------------------------------------

Object::Object(World& world, std::string objectName) : name(std::move(objectName)), world_(&world) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent())
    if (!o->activeSelf_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Only this object's own flag changes: a child switched off itself stays off when its parent
  // comes back on.
  activeSelf_ = active;
  world_->ActivationChanged(*this);
}

void Object::OnParentChanged() { world_->ActivationChanged(*this); }

void Object::Destroy() {
  if (destroying_) return;
  MarkDestroying();
  // Marked objects no longer count as runnable, so their routines are stopped now, even if the
  // flush has to wait.
  world_->routines().StopInactive();
  if (!world_->Busy()) world_->FlushDestroyed();
}

void Object::MarkDestroying() {
  destroying_ = true;
  world_->destroyPending_ = true;
  for (Node* c : node_.children()) c->object().MarkDestroying();
}

void Object::KeepAcrossLoads() {
  if (parent()) {
    log::Warning("only root objects can be kept across scene loads: " + Path());
    return;
  }
  kept_ = true;
}

Object* Object::Find(std::string_view path) const {
  Node* n = node_.Find(path);
  return n ? &n->object() : nullptr;
}

std::string Object::Path() const {
  return parent() ? parent()->Path() + "/" + name : name;
}

void Object::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before ComponentAdded, which reads object_ and may call the component's OnCreate and
  // OnEnable before it returns.
  c.object_ = this;
  components_.push_back(std::move(component));
  world_->ComponentAdded(c);
}

}  // namespace engine
