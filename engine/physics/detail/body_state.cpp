/*
 * Reads and changes a body's motion through its Bullet rigid body. Bullet places a body by its
 * centre of mass while the engine places it by its frame's origin, so poses are converted with com
 * on the way in and out. Point velocities, effective mass and impulses all take their lever arm
 * from WorldCom.
 */
#include "engine/physics/detail/world_state.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/detail/mass_properties.h"

// A body's and a collider's own state: poses, velocities at points, impulses.
namespace engine::detail {

// --- ColliderState / BodyState ---

btTransform ColliderState::WorldTransform() const {
  const btTransform local(ToBt(localRotation), ToBt(localPosition));
  if (body == nullptr) return local;
  // Built from the body frame's pose, not Bullet's transform, because localPosition is measured
  // from the frame's origin.
  const btTransform bodyPose(ToBt(body->Rotation()), ToBt(body->Position()));
  return bodyPose * local;
}

glm::quat BodyState::Rotation() const { return ToGlm(rb->getWorldTransform().getRotation()); }
glm::vec3 BodyState::WorldCom() const { return ToGlm(rb->getWorldTransform().getOrigin()); }
// Undoes the offset SetPose adds: unrotated, a centre of mass at (0, 2, 0) with com (0, 0.5, 0)
// puts the origin at (0, 1.5, 0).
glm::vec3 BodyState::Position() const { return WorldCom() - Rotation() * com; }
glm::vec3 BodyState::LinearVelocity() const { return ToGlm(rb->getLinearVelocity()); }
glm::vec3 BodyState::AngularVelocity() const { return ToGlm(rb->getAngularVelocity()); }
float BodyState::InvMass() const { return kinematic ? 0.0f : rb->getInvMass(); }

// Cached: the product is reused while Bullet's basis and local inverse diagonal both equal the
// ones it was made from, so a turn or a mass change needs no explicit reset.
glm::mat3 BodyState::InvInertiaWorld() const {
  if (kinematic) return glm::mat3(0.0f);
  const btMatrix3x3& basis = rb->getWorldTransform().getBasis();
  const btVector3& diag = rb->getInvInertiaDiagLocal();
  if (invInertiaKept && basis == invInertiaBasis && diag == invInertiaDiag) return invInertiaWorld;
  const glm::mat3 r = glm::mat3_cast(Rotation());
  const glm::vec3 inv = ToGlm(diag);
  glm::mat3 d(0.0f);
  d[0][0] = inv.x;
  d[1][1] = inv.y;
  d[2][2] = inv.z;
  invInertiaWorld = r * d * glm::transpose(r);
  invInertiaBasis = basis;
  invInertiaDiag = diag;
  invInertiaKept = true;
  return invInertiaWorld;
}

glm::vec3 BodyState::PointVelocity(glm::vec3 p) const {
  return LinearVelocity() + glm::cross(AngularVelocity(), p - WorldCom());
}

glm::vec3 BodyState::PreSolvePointVelocity(glm::vec3 p) const {
  if (kinematic) return PointVelocity(p);
  return preSolveLinear + glm::cross(preSolveAngular, p - WorldCom());
}

// Removes the part of av along each frozen body axis, turned into the world. Unrotated with only y
// frozen, (1, 2, 3) becomes (1, 0, 3).
glm::vec3 BodyState::WithoutFrozen(glm::vec3 av) const {
  const glm::quat r = Rotation();
  const bool axes[3] = {frozen.x, frozen.y, frozen.z};
  for (int i = 0; i < 3; ++i) {
    if (!axes[i]) continue;
    glm::vec3 unit(0.0f);
    unit[i] = 1.0f;
    const glm::vec3 a = r * unit;
    av -= glm::dot(av, a) * a;
  }
  return av;
}

glm::vec3 BodyState::StartPointVelocity(glm::vec3 p) const {
  if (kinematic) return PointVelocity(p);
  return startLinear + glm::cross(startAngular, p - WorldCom());
}

// Speed gained along dir at p per unit of impulse along dir, which must have unit length. It is 0
// for a kinematic body, so check before dividing by it.
float BodyState::InvEffectiveMass(glm::vec3 p, glm::vec3 dir) const {
  const glm::vec3 rn = glm::cross(p - WorldCom(), dir);
  return InvMass() + glm::dot(rn, InvInertiaWorld() * rn);
}

void BodyState::ApplyImpulse(glm::vec3 impulse, glm::vec3 p) {
  if (kinematic) return;
  const glm::vec3 v = LinearVelocity() + impulse * InvMass();
  const glm::vec3 w = AngularVelocity() + InvInertiaWorld() * glm::cross(p - WorldCom(), impulse);
  rb->setLinearVelocity(ToBt(v));
  rb->setAngularVelocity(ToBt(w));
}

void BodyState::SetPose(glm::vec3 position, glm::quat rotation, bool teleport) {
  rotation = glm::normalize(rotation);
  const btTransform t(ToBt(rotation), ToBt(position + rotation * com));
  rb->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms, so a
  // plain move leaves the old one in place and a teleport closes the gap.
  if (teleport || !kinematic) rb->setInterpolationWorldTransform(t);
  {
    WorkScope scope(world ? world->observer : nullptr, Work::BulletPose);
    rb->updateInertiaTensor();
    if (inWorld) {
      world->world.updateSingleAabb(rb.get());
      rb->activate(true);
    }
  }
  // Standalone colliders have Bullet objects of their own, which do not follow the body's
  // transform.
  for (ColliderState* c : colliders) {
    if (c->Standalone()) SyncStandalone(*c);
  }
}

}  // namespace engine::detail
