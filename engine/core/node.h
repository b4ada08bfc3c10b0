#pragma once
// An object's transform: local position, rotation and scale under an optional parent,
// children kept by index in the order they were attached.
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

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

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
  // Changes whenever the world placement may have (never 0): a reader that kept the
  // last value it saw knows the node has not moved while it stays the same.
  unsigned long long placementStamp() const { return Placement().stamp; }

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
  // The world placement, cached: reused while this node's local values, its parent and
  // the parent's own placement are what they were when it was made (checked by value,
  // since the local values are plain fields). `stamp` changes each time it is remade.
  struct WorldCache {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    const Node* parent = nullptr;
    unsigned long long parentStamp = 0;
    unsigned long long stamp = 0;  // 0: never made
    glm::mat4 localToWorld{1.0f};
    glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasInverse = false;
    glm::mat4 worldToLocal{1.0f};
  };
  const WorldCache& Placement() const;
  mutable WorldCache cache_;
  Object* owner_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
};

}  // namespace engine
