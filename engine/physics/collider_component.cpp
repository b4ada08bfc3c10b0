/*
 * Ties a game object to a physics collider: creation reads the object's placement, tag, layer and
 * trigger flag, and the enable and disable hooks switch the collider that results. Under a rigid
 * body the pose is expressed in the body's frame. Without one it is a world pose, and the
 * component watches its node and queues itself on the scene when the node moves. Until OnCreate
 * has succeeded the other hooks find no collider and do nothing to it.
 */
#include "engine/physics/collider_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ColliderComponent::ColliderComponent() = default;
ColliderComponent::~ColliderComponent() = default;

const std::string& ColliderComponent::tag() const { return object().tag; }

glm::vec3 ColliderComponent::LossyScale() const {
  glm::mat4 m = node().localToWorld();
  // The columns of the matrix are the node's axes in the world, so their lengths are the scales
  // even when rotated: a column (0, 3, 0) gives 3. A mirrored axis still gives a positive length.
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

void ColliderComponent::OnCreate() {
  // A repeated call must not replace a live collider or register the watcher twice.
  if (collider_) return;
  PhysicsScene* scene = PhysicsOf(world());
  if (!scene) {
    log::Error("no physics in this world: " + object().Path() + " gets no collider");
    return;
  }
  attached_ = Rigidbody::Above(object());
  if (attached_ && !attached_->body()) attached_->OnCreate();  // a body added after its collider
  ColliderDesc desc;
  desc.shape = Shape();
  desc.tag = object().tag;
  desc.layer = object().layer;
  desc.isTrigger = isTrigger;
  desc.enabled = false;  // OnEnable switches it on
  if (attached_ && attached_->body()) {
    Node& bodyNode = attached_->node();
    desc.localPosition = bodyNode.InverseTransformPoint(node().TransformPoint(center));
    // Takes the body's turn out of the node's: a body at 90 degrees and a node at 120 about the
    // same axis leave 30.
    desc.localRotation = glm::inverse(bodyNode.rotation()) * node().rotation();
  } else {
    attached_ = nullptr;
    desc.localPosition = node().TransformPoint(center);
    desc.localRotation = node().rotation();
  }
  collider_ = scene->physics().CreateCollider(desc, attached_ ? attached_->body() : nullptr);
  if (!collider_) {
    log::Error("collider of " + object().Path() + " has a bad shape and was left out");
    return;
  }
  collider_->userData = this;
  lastPosition_ = node().position();
  lastRotation_ = node().rotation();
  if (!attached_) {
    // The placement was just read, so the node is clean: its next move is heard.
    node().AddWatcher(this);
    watching_ = true;
  }
}

void ColliderComponent::OnPlacementChanged(Node&) {
  // One entry in the list is enough, however often the node moves before the scene syncs it.
  if (moved_) return;
  if (PhysicsScene* scene = PhysicsOf(world())) {
    scene->movedStatics_.push_back(this);
    moved_ = true;
  }
}

void ColliderComponent::OnEnable() {
  if (collider_) collider_->SetEnabled(true);
}

void ColliderComponent::OnDisable() {
  if (collider_) collider_->SetEnabled(false);
}

void ColliderComponent::OnDestroy() {
  if (watching_) node().RemoveWatcher(this);
  watching_ = false;
  // The list holds plain pointers, so an entry left behind would dangle once the component is
  // gone.
  if (PhysicsScene* scene = PhysicsOf(world()); scene && moved_) {
    auto& m = scene->movedStatics_;
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
  }
  moved_ = false;
  collider_.reset();
}

void ColliderComponent::Refresh() {
  if (!collider_) return;
  collider_->SetTag(object().tag);
  collider_->SetLayer(object().layer);
  collider_->SetTrigger(isTrigger);
  // A static collider's pose is not touched here; its moves go through the watcher.
  if (attached_) {
    Node& bodyNode = attached_->node();
    collider_->SetLocalPose(bodyNode.InverseTransformPoint(node().TransformPoint(center)),
                            glm::inverse(bodyNode.rotation()) * node().rotation());
  }
}

}  // namespace engine
