#pragma once
// An object's transform: local position, rotation and scale under an optional parent,
// children kept by index in the order they were attached.
//
// The world placement is cached and remade only after a change: every write goes
// through a setter, which marks the node and its descendants stale (a stale node's
// descendants are always stale too, so marking stops at one that already is). A
// watcher registered on a node hears when a clean node turns stale; it hears again
// only after the placement was read (so a watcher reads it when it handles the call).
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Object;

class Node {
public:
  explicit Node(Object* owner) : owner_(owner) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Object& object() const { return *owner_; }

  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);

  // World space.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& worldPosition);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& worldRotation);
  glm::vec3 eulerAngles() const;          // degrees, each in [0, 360)
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const;
  // Told when this node's world placement may have changed (see above). A watcher
  // removes itself before it goes.
  class Watcher {
  public:
    virtual ~Watcher() = default;
    virtual void OnPlacementChanged(Node& node) = 0;
  };
  void AddWatcher(Watcher* watcher);
  void RemoveWatcher(Watcher* watcher);

  glm::vec3 forward() const;  // world +z of this node
  glm::vec3 up() const;
  glm::vec3 right() const;

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
  void Rotate(const glm::vec3& eulerDegrees);  // about local axes
  void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }

  Node* parent() const { return parent_; }
  // keepWorld: the node keeps its world placement (else its local values stay).
  void SetParent(Node* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  Node* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Node*>& children() const { return children_; }
  // Finds a descendant by a "/"-separated path of names, e.g. "Body/Steer".
  Node* Find(std::string_view path) const;
  Node* root();

private:
  friend class Object;
  friend class World;
  void DetachChild(Node* child);
  // This node and every descendant: the cached placement is stale.
  void MarkStale();
  // The world placement, remade when stale (the parent's first).
  struct WorldCache {
    glm::mat4 localToWorld{1.0f};
    glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  const WorldCache& Placement() const;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable bool stale_ = true;
  mutable WorldCache cache_;
  std::vector<Watcher*> watchers_;
  Object* owner_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
};

}  // namespace engine
