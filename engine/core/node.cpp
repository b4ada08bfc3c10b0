/*
 * Keeps a tree of transforms whose world matrix and rotation are computed on demand and cached.
 * Setters change local values and mark the node and its descendants stale; the next world read
 * rebuilds the cache, ancestors first. World setters convert through the parent and end in the
 * local setters, so change detection and watcher notification take the same path.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

const Node::WorldCache& Node::Placement() const {
  if (!stale_) return cache_;
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1.0f), localScale_);
  if (parent_) {
    // Refreshes stale ancestors first, so a fresh node has no stale ancestor; the early return in
    // MarkStale depends on this.
    const WorldCache& up = parent_->Placement();
    cache_.localToWorld = up.localToWorld * local;
    // Kept apart from the matrix, where scale is mixed in with rotation.
    cache_.worldRotation = up.worldRotation * localRotation_;
  } else {
    cache_.localToWorld = local;
    cache_.worldRotation = localRotation_;
  }
  stale_ = false;
  return cache_;
}

void Node::MarkStale() {
  if (stale_) return;  // its descendants are stale already
  stale_ = true;
  // Watchers hear the change that turns a fresh cache stale; later ones stay silent until a world
  // read rebuilds it. A callback must not add or remove watchers on this node, which would
  // invalidate this loop.
  for (Watcher* w : watchers_) w->OnPlacementChanged(*this);
  for (Node* c : children_) c->MarkStale();
}

void Node::AddWatcher(Watcher* watcher) {
  if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end())
    watchers_.push_back(watcher);
}

void Node::RemoveWatcher(Watcher* watcher) {
  watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

void Node::SetLocalPosition(const glm::vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  MarkStale();
}

void Node::SetLocalRotation(const glm::quat& q) {
  if (q == localRotation_) return;
  localRotation_ = q;
  MarkStale();
}

void Node::SetLocalScale(const glm::vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  MarkStale();
}

glm::mat4 Node::localToWorld() const { return Placement().localToWorld; }

glm::mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 Node::position() const { return glm::vec3(Placement().localToWorld[3]); }

void Node::SetPosition(const glm::vec3& worldPosition) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition);
}

glm::quat Node::rotation() const { return Placement().worldRotation; }

void Node::SetRotation(const glm::quat& worldRotation) {
  SetLocalRotation(glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation));
}

glm::vec3 Node::eulerAngles() const { return math::EulerAngles(rotation()); }
void Node::SetEulerAngles(const glm::vec3& d) { SetRotation(math::Euler(d)); }
glm::vec3 Node::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Node::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(math::Euler(d)); }

glm::vec3 Node::forward() const { return rotation() * math::kForward; }
glm::vec3 Node::up() const { return rotation() * math::kUp; }
glm::vec3 Node::right() const { return rotation() * math::kRight; }

glm::vec3 Node::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Node::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}
// Uses rotation alone, so scale and position do not affect a direction.
glm::vec3 Node::TransformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Node::InverseTransformDirection(const glm::vec3& world) const {
  return glm::inverse(rotation()) * world;
}

void Node::Rotate(const glm::vec3& eulerDegrees) {
  // Multiplying on the right turns about the node's own axes; normalizing stops rounding error
  // from building up over repeated calls.
  SetLocalRotation(glm::normalize(localRotation_ * math::Euler(eulerDegrees)));
}

void Node::DetachChild(Node* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Node* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the parent changes, since afterwards these would give the placement under the new
  // parent.
  glm::vec3 pos = position();
  glm::quat rot = rotation();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  MarkStale();
  if (keepWorld) {
    // Restores world position and rotation only; local scale is untouched, so world size can
    // change under a scaled parent.
    SetPosition(pos);
    SetRotation(rot);
  }
  owner_->OnParentChanged();
}

// Walks child names separated by slashes: "a/b" finds child a, then its child b. An empty path
// returns this node. Among children of the same name the first wins, with no going back to try the
// next; a missing name gives null.
Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty() && current) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Node* next = nullptr;
    for (Node* c : current->children_)
      if (c->object().name == name) {
        next = c;
        break;
      }
    current = next;
  }
  return const_cast<Node*>(current);
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

}  // namespace engine
