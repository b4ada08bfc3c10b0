/*
 * Puts a checked interface over one BodyState, which holds the Bullet body together with the
 * settings Bullet does not keep. Setters screen their input, store the value in that state and,
 * where Bullet must know, pass it on: mass, inertia and rotation locks go through
 * ApplyMassProperties, a new centre of mass through RebuildBody. Drag and the spin limit are only
 * stored here for the step to use. Continuous forces pile up in the state's force and torque,
 * while impulses change the velocity at once. Velocity and force calls have no effect on a
 * kinematic body.
 */
#include "engine/physics/physics_body.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/physics/detail/world_state.h"

namespace engine {

using detail::Access;
using detail::BodyState;
using detail::ColliderState;
using detail::ToBt;
using detail::ToGlm;

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Besides NaN and infinity this turns away quaternions of almost no length, which have no
// direction to normalise or invert. The limit is on the squared length: a length of 1e-7 gives
// 1e-14 and fails, a unit quaternion gives 1 and passes.
bool Finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         glm::dot(q, q) > 1e-12f;
}

// A value that is not finite is a programming error (it would poison the whole
// simulation): a check in debug and test builds, logged and ignored otherwise.
bool CheckFinite(glm::vec3 v, const char* what) {
  if (Finite(v)) return true;
  // Where the check does not stop the program, control goes on to the log line and the caller
  // drops the value because of the false result.
  ENGINE_CHECK(false, std::string("a value that is not finite was pushed into PhysicsBody::") + what);
  log::Error(std::string("PhysicsBody::") + what + ": value is not finite; ignored");
  return false;
}

}  // namespace

PhysicsBody::PhysicsBody(std::unique_ptr<BodyState> state) : state_(std::move(state)) {}

// Hands the colliders back to the world as standalone objects before the body goes. A body that
// has no world skips all of this, as there is nothing to leave.
PhysicsBody::~PhysicsBody() {
  BodyState& b = *state_;
  if (b.world == nullptr) return;
  detail::WorldState& w = *b.world;
  for (PhysicsWheel* wheel : b.wheels) Access::Detach(*wheel);
  // Colliders stay where they are, as static colliders.
  std::vector<ColliderState*> colliders = b.colliders;
  // Runs over a copy of the list, so changes to the body's own list during the teardown cannot
  // disturb either loop.
  for (ColliderState* c : colliders) {
    // Read while the collider still belongs to the body. With no body its local pose is taken as a
    // world pose, so the world transform is written back into it and the collider does not jump.
    const btTransform t = c->WorldTransform();
    if (c->objectInWorld) {
      w.world.removeCollisionObject(c->object.get());
      c->objectInWorld = false;
    }
    c->localPosition = ToGlm(t.getOrigin());
    c->localRotation = ToGlm(t.getRotation());
    c->childIndex = -1;
  }
  detail::RemoveBodyFromWorld(b);
  // A second pass, because a collider can only become standalone once the body has left the world
  // and the body pointer is cleared.
  for (ColliderState* c : colliders) {
    c->body = nullptr;
    detail::RefreshStandalone(*c);
  }
  std::erase(w.bodies, &b);
}

float PhysicsBody::Mass() const { return state_->mass; }

void PhysicsBody::SetMass(float mass) {
  // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    log::Error("PhysicsBody::SetMass: mass must be positive; kept");
    return;
  }
  state_->mass = mass;
  detail::ApplyMassProperties(*state_);
}

glm::vec3 PhysicsBody::Position() const { return state_->Position(); }
glm::quat PhysicsBody::Rotation() const { return state_->Rotation(); }

// Passes the current rotation along, since SetPose takes a whole pose. The last argument is all
// that separates the teleporting setters (true) from the Move calls (false).
void PhysicsBody::SetPosition(glm::vec3 position) {
  if (!CheckFinite(position, "SetPosition")) return;
  state_->SetPose(position, Rotation(), true);
}

void PhysicsBody::SetRotation(glm::quat rotation) {
  if (!Finite(rotation)) {
    log::Error("PhysicsBody::SetRotation: rotation is not finite; ignored");
    return;
  }
  state_->SetPose(Position(), rotation, true);
}

void PhysicsBody::MovePosition(glm::vec3 position) {
  if (!CheckFinite(position, "MovePosition")) return;
  state_->SetPose(position, Rotation(), false);
}

void PhysicsBody::MoveRotation(glm::quat rotation) {
  if (!Finite(rotation)) {
    log::Error("PhysicsBody::MoveRotation: rotation is not finite; ignored");
    return;
  }
  state_->SetPose(Position(), rotation, false);
}

glm::vec3 PhysicsBody::LinearVelocity() const { return state_->LinearVelocity(); }
glm::vec3 PhysicsBody::AngularVelocity() const { return state_->AngularVelocity(); }

void PhysicsBody::SetLinearVelocity(glm::vec3 velocity) {
  if (!CheckFinite(velocity, "SetLinearVelocity") || state_->kinematic) return;
  state_->rb->setLinearVelocity(ToBt(velocity));
  // A sleeping body is not integrated by Bullet, so the new velocity would have no effect until
  // something else woke it.
  state_->rb->activate(true);
}

void PhysicsBody::SetAngularVelocity(glm::vec3 velocity) {
  if (!CheckFinite(velocity, "SetAngularVelocity") || state_->kinematic) return;
  state_->rb->setAngularVelocity(ToBt(velocity));
  state_->rb->activate(true);
}

glm::vec3 PhysicsBody::PointVelocity(glm::vec3 worldPoint) const { return state_->PointVelocity(worldPoint); }

float PhysicsBody::Drag() const { return state_->drag; }
// Negative, NaN and infinite values all end up as 0: -1 becomes 0, while 2 stays 2, as there is no
// upper limit here.
void PhysicsBody::SetDrag(float drag) { state_->drag = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0f; }
float PhysicsBody::AngularDrag() const { return state_->angularDrag; }
void PhysicsBody::SetAngularDrag(float drag) {
  state_->angularDrag = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0f;
}
float PhysicsBody::MaxAngularVelocity() const { return state_->maxAngularVelocity; }
void PhysicsBody::SetMaxAngularVelocity(float radiansPerSecond) {
  // Unlike the drag setters, a value that is not finite leaves the old limit in place; a negative
  // one becomes 0.
  if (!std::isfinite(radiansPerSecond)) return;
  state_->maxAngularVelocity = std::max(0.0f, radiansPerSecond);
}

glm::vec3 PhysicsBody::CenterOfMass() const { return state_->com; }
glm::vec3 PhysicsBody::WorldCenterOfMass() const { return state_->WorldCom(); }

void PhysicsBody::SetCenterOfMass(glm::vec3 localPoint) {
  if (!CheckFinite(localPoint, "SetCenterOfMass")) return;
  // Skips the rebuild when the same custom point is set again. An automatic centre that happens to
  // equal localPoint still goes on, because it has to become a fixed one.
  if (state_->customCom && state_->customComValue == localPoint) return;
  state_->customCom = true;
  state_->customComValue = localPoint;
  detail::RebuildBody(*state_);
}

void PhysicsBody::ResetCenterOfMass() {
  if (!state_->customCom) return;
  state_->customCom = false;
  detail::RebuildBody(*state_);
}

glm::vec3 PhysicsBody::InertiaTensor() const { return state_->Inertia(); }

void PhysicsBody::SetInertiaTensor(glm::vec3 principalMoments) {
  if (!CheckFinite(principalMoments, "SetInertiaTensor")) return;
  state_->customInertia = true;
  // Negative moments are raised to 0 per axis, so (2, -1, 3) is stored as (2, 0, 3).
  state_->customInertiaValue = glm::max(principalMoments, glm::vec3(0.0f));
  detail::ApplyMassProperties(*state_);
}

void PhysicsBody::ResetInertiaTensor() {
  state_->customInertia = false;
  detail::ApplyMassProperties(*state_);
}

FrozenRotation PhysicsBody::FreezeRotation() const { return state_->frozen; }

void PhysicsBody::SetFreezeRotation(FrozenRotation frozen) {
  if (state_->frozen == frozen) return;
  state_->frozen = frozen;
  detail::ApplyMassProperties(*state_);
  // Spin already present about a newly locked axis is removed at once; the mass properties alone
  // would only stop new spin from building up.
  if (!state_->kinematic) state_->rb->setAngularVelocity(ToBt(state_->WithoutFrozen(AngularVelocity())));
}

bool PhysicsBody::IsKinematic() const { return state_->kinematic; }

// The body leaves the world before its flag changes and is added again afterwards, because Bullet
// sorts a body by its kind when it is added. A body that was outside the world stays outside.
void PhysicsBody::SetKinematic(bool kinematic) {
  BodyState& b = *state_;
  if (b.kinematic == kinematic) return;
  const bool wasInWorld = b.inWorld;
  detail::RemoveBodyFromWorld(b);
  b.kinematic = kinematic;
  detail::ApplyMassProperties(b);
  b.rb->setLinearVelocity(btVector3(0, 0, 0));
  b.rb->setAngularVelocity(btVector3(0, 0, 0));
  // Bullet derives a kinematic body's velocity from the gap between this transform and the current
  // one. Making them equal keeps an old gap from showing up as motion in the next step.
  b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  // Forces gathered before the switch are dropped, otherwise they would act on a body that has
  // just been set to rest.
  b.force = b.torque = glm::vec3(0.0f);
  if (wasInWorld) detail::AddBodyToWorld(b);
}

bool PhysicsBody::UseGravity() const { return state_->useGravity; }

void PhysicsBody::SetUseGravity(bool useGravity) {
  state_->useGravity = useGravity;
  WakeUp();
}

bool PhysicsBody::SleepingAllowed() const { return state_->sleepingAllowed; }

void PhysicsBody::SetSleepingAllowed(bool allowed) {
  BodyState& b = *state_;
  b.sleepingAllowed = allowed;
  if (b.kinematic) return;
  if (allowed) {
    // The force variant is needed because Bullet's plain setActivationState does not leave
    // DISABLE_DEACTIVATION. The timer restarts so that the body has to be at rest for the full
    // time before it sleeps.
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->setDeactivationTime(0.0f);
  } else {
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  }
}

bool PhysicsBody::IsSleeping() const { return !state_->kinematic && !state_->rb->isActive(); }

void PhysicsBody::WakeUp() {
  if (state_->inWorld) state_->rb->activate(true);
}

void PhysicsBody::AddForce(glm::vec3 force, ForceMode mode) {
  if (!CheckFinite(force, "AddForce") || state_->kinematic) return;
  // Acting at the centre of mass makes the lever arm zero, so no torque arises.
  AddForceAtPosition(force, WorldCenterOfMass(), mode);
}

void PhysicsBody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
  if (!CheckFinite(force, "AddForceAtPosition") || !CheckFinite(worldPoint, "AddForceAtPosition")) return;
  BodyState& b = *state_;
  if (b.kinematic) return;
  const glm::vec3 arm = worldPoint - b.WorldCom();
  switch (mode) {
    case ForceMode::Force:
      b.force += force;
      b.torque += glm::cross(arm, force);
      break;
    case ForceMode::Acceleration:
      // Multiplying by the mass cancels the later division by it: 3 m/s² on a 10 kg body is stored
      // as 30 N. The torque uses the same scaled force.
      b.force += force * b.mass;
      b.torque += glm::cross(arm, force * b.mass);
      break;
    case ForceMode::Impulse:
      b.ApplyImpulse(force, worldPoint);
      break;
    case ForceMode::VelocityChange:
      b.ApplyImpulse(force * b.mass, worldPoint);
      break;
  }
  WakeUp();
}

void PhysicsBody::AddTorque(glm::vec3 torque, ForceMode mode) {
  if (!CheckFinite(torque, "AddTorque")) return;
  BodyState& b = *state_;
  if (b.kinematic) return;
  switch (mode) {
    case ForceMode::Force: b.torque += torque; break;
    // The moments are given about local axes, so the torque is turned into the body's frame,
    // scaled per axis and turned back. With moments (1, 2, 3) and no rotation, (0, 4, 0) adds a
    // torque of (0, 8, 0).
    case ForceMode::Acceleration: b.torque += b.Rotation() * (b.Inertia() * (glm::inverse(b.Rotation()) * torque)); break;
    case ForceMode::Impulse:
      b.rb->setAngularVelocity(ToBt(b.AngularVelocity() + b.InvInertiaWorld() * torque));
      break;
    case ForceMode::VelocityChange: {
      // Mass ignored: the change happens about unlocked axes only.
      b.rb->setAngularVelocity(ToBt(b.AngularVelocity() + b.WithoutFrozen(torque)));
      break;
    }
  }
  WakeUp();
}

glm::vec3 PhysicsBody::TransformPoint(glm::vec3 localPoint) const { return Position() + Rotation() * localPoint; }

glm::vec3 PhysicsBody::TransformDirection(glm::vec3 localDirection) const { return Rotation() * localDirection; }

// Undoes TransformPoint: the translation comes off first, then the rotation. No scale is involved
// in either direction.
glm::vec3 PhysicsBody::InverseTransformPoint(glm::vec3 worldPoint) const {
  return glm::inverse(Rotation()) * (worldPoint - Position());
}

std::span<Collider* const> PhysicsBody::Colliders() const { return state_->publicColliders; }

}  // namespace engine
