#pragma once
// Base of the collider components: a physics collider at the object's place, carried
// by the nearest Rigidbody above it, or static without one. Its tag and layer are its
// object's. The shapes are BoxCollider, SphereCollider, CapsuleCollider, MeshCollider.
#include <memory>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/physics/collider_shape.h"

namespace engine {

class Collider;
class Rigidbody;

class ColliderComponent : public Component, private Node::Watcher {
public:
  ColliderComponent();
  ~ColliderComponent() override;
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset in the object's frame

  Collider* collider() const { return collider_.get(); }
  Rigidbody* attachedRigidbody() const { return attached_; }
  const std::string& tag() const;  // the object's tag
  bool CompareTag(std::string_view t) const { return tag() == t; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Re-reads the object's placement, tag and layer (after the object was moved in its body).
  void Refresh();

protected:
  virtual ColliderShape Shape() const = 0;
  // The node's scale in the world (the shapes scale with it).
  glm::vec3 LossyScale() const;

private:
  friend class PhysicsScene;
  // A static collider watches its node: a move puts it in the scene's list to sync.
  void OnPlacementChanged(Node& node) override;
  std::unique_ptr<Collider> collider_;
  Rigidbody* attached_ = nullptr;
  glm::vec3 lastPosition_{0.0f};
  glm::quat lastRotation_{1, 0, 0, 0};
  bool watching_ = false;  // registered as its node's watcher
  bool moved_ = false;     // in the scene's list of moved static colliders
};

}  // namespace engine
