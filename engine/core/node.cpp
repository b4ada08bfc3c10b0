#include "engine/core/node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

namespace {
unsigned long long g_nextStamp = 0;
}

const Node::WorldCache& Node::Placement() const {
  const WorldCache* up = parent_ ? &parent_->Placement() : nullptr;
  WorldCache& c = cache_;
  if (c.stamp != 0 && c.parent == parent_ && (!up || c.parentStamp == up->stamp) && c.position == localPosition &&
      c.rotation == localRotation && c.scale == localScale)
    return c;
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                    glm::scale(glm::mat4(1.0f), localScale);
  c.localToWorld = up ? up->localToWorld * local : local;
  c.worldRotation = up ? up->worldRotation * localRotation : localRotation;
  c.position = localPosition;
  c.rotation = localRotation;
  c.scale = localScale;
  c.parent = parent_;
  c.parentStamp = up ? up->stamp : 0;
  c.stamp = ++g_nextStamp;
  c.hasInverse = false;
  return c;
}

glm::mat4 Node::localToWorld() const { return Placement().localToWorld; }

glm::mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 Node::position() const {
  return parent_ ? glm::vec3(parent_->Placement().localToWorld * glm::vec4(localPosition, 1.0f)) : localPosition;
}

void Node::SetPosition(const glm::vec3& worldPosition) {
  localPosition = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

glm::quat Node::rotation() const { return parent_ ? parent_->Placement().worldRotation * localRotation : localRotation; }

void Node::SetRotation(const glm::quat& worldRotation) {
  localRotation = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
}

glm::vec3 Node::eulerAngles() const { return math::EulerAngles(rotation()); }
void Node::SetEulerAngles(const glm::vec3& d) { SetRotation(math::Euler(d)); }
glm::vec3 Node::localEulerAngles() const { return math::EulerAngles(localRotation); }
void Node::SetLocalEulerAngles(const glm::vec3& d) { localRotation = math::Euler(d); }

glm::vec3 Node::forward() const { return rotation() * math::kForward; }
glm::vec3 Node::up() const { return rotation() * math::kUp; }
glm::vec3 Node::right() const { return rotation() * math::kRight; }

glm::vec3 Node::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Node::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}
glm::vec3 Node::TransformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Node::InverseTransformDirection(const glm::vec3& world) const {
  return glm::inverse(rotation()) * world;
}

void Node::Rotate(const glm::vec3& eulerDegrees) {
  localRotation = glm::normalize(localRotation * math::Euler(eulerDegrees));
}

void Node::DetachChild(Node* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Node* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  glm::vec3 pos = position();
  glm::quat rot = rotation();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
  }
  owner_->OnParentChanged();
}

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
