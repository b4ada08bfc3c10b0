/*
 * Ties a node to a physics body. Creation copies the settings and the node's pose into a new body
 * and lists the component with the scene; destruction undoes both. Disabling turns a dynamic body
 * kinematic and notes it in held_, which lets enabling restore it at the node's current pose.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

Rigidbody* Rigidbody::Above(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (auto* rb = p->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

void Rigidbody::OnCreate() {
  // A repeated call ends here; WheelCollider::OnCreate may already have run this to get its body.
  if (body_) return;
  PhysicsScene* scene = PhysicsOf(world());
  if (!scene) {
    log::Error("no physics in this world: " + object().Path() + " gets no rigid body");
    return;
  }
  PhysicsBodyDesc desc;
  desc.mass = mass;
  desc.position = node().position();
  desc.rotation = node().rotation();
  desc.drag = drag;
  desc.angularDrag = angularDrag;
  desc.maxAngularVelocity = maxAngularVelocity;
  desc.isKinematic = isKinematic;
  desc.useGravity = useGravity;
  desc.sleepingAllowed = sleepingAllowed;
  body_ = scene->physics().CreateBody(desc);
  body_->userData = this;
  lastPosition_ = desc.position;
  lastRotation_ = desc.rotation;
  scene->bodies_.push_back(this);
}

void Rigidbody::OnEnable() {
  if (!body_ || !held_) return;
  held_ = false;
  body_->SetKinematic(isKinematic);
  Teleport(node().position(), node().rotation());
}

void Rigidbody::OnDisable() {
  // A body that is already kinematic is not marked as held, so OnEnable leaves it alone.
  if (!body_ || body_->IsKinematic()) return;
  held_ = true;
  body_->SetKinematic(true);
}

void Rigidbody::OnDestroy() {
  if (PhysicsScene* scene = PhysicsOf(world())) {
    auto& v = scene->bodies_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  body_.reset();
}

void Rigidbody::Teleport(const glm::vec3& position, const glm::quat& rotation) {
  node().SetPosition(position);
  node().SetRotation(rotation);
  if (body_) {
    body_->SetPosition(position);
    body_->SetRotation(rotation);
  }
  lastPosition_ = node().position();
  lastRotation_ = node().rotation();
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  // The length must be 1, or the centre of mass offset rotated below would be scaled.
  const glm::quat q = glm::normalize(rotation);
  glm::vec3 position = node().position();
  if (body_) {
    // Finds the origin that leaves the centre of mass in place. With it at height 1 and locally
    // 0.5 above the origin, a half turn about z puts the origin at 1.5.
    position = body_->WorldCenterOfMass() - q * body_->CenterOfMass();
    body_->MovePosition(position);
    body_->MoveRotation(q);
  }
  node().SetPosition(position);
  node().SetRotation(q);
  lastPosition_ = node().position();
  lastRotation_ = node().rotation();
}

}  // namespace engine
