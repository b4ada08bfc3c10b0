/*
 * Builds bodies, colliders and wheels over Bullet and advances them one step at a time. The create
 * calls check their input, fill a detail state object, move it into the returned handle and keep a
 * raw pointer in the shared WorldState. Step walks those lists: forces become velocities, wheels
 * act on them, drag and limits trim them, Bullet solves and integrates, and contacts are scanned
 * into queues that the Take calls empty. The phases must keep this order, since each works on the
 * velocities left by the one before.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/physics/detail/world_state.h"
#include "engine/physics/physics_wheel.h"

namespace engine {

using detail::Access;
using detail::BodyState;
using detail::ColliderState;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Rounds of Hold that Step makes over a body's wheels: a body with two wheels gets 16 calls per
// step.
constexpr int kHoldPasses = 8;

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The length test matters as much as the finite ones: a zero quaternion is finite, but normalizing
// it would divide by zero.
bool Finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         glm::dot(q, q) > 1e-12f;
}

// Checks a shape and builds its Bullet counterpart; returns an error text on bad input.
std::string BuildShape(ColliderState& c) {
  if (const auto* box = std::get_if<ColliderBox>(&c.shapeDesc)) {
    const glm::vec3 h = box->halfExtents;
    // Written as !(x > 0) because a comparison with NaN is false, so NaN is refused here too;
    // Finite then catches infinity.
    if (!(h.x > 0.0f && h.y > 0.0f && h.z > 0.0f) || !Finite(h)) return "box half extents must be positive";
    // The margin is a fifth of the smallest half extent, capped at 0.04: 0.1 gives 0.02, and 0.2
    // or more gives 0.04.
    c.shape = std::make_unique<btBoxShape>(ToBt(h));
    // Keep the rounding margin inside small boxes.
    c.shape->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
  } else if (const auto* sphere = std::get_if<ColliderSphere>(&c.shapeDesc)) {
    if (!(sphere->radius > 0.0f) || !std::isfinite(sphere->radius)) return "sphere radius must be positive";
    c.shape = std::make_unique<btSphereShape>(sphere->radius);
  } else if (const auto* capsule = std::get_if<ColliderCapsule>(&c.shapeDesc)) {
    const float r = capsule->radius;
    // The height counts both round caps, so it can't be less than two radii. An infinite radius
    // fails as well, because the height would have to be infinite.
    if (!(r > 0.0f) || !(capsule->height >= 2.0f * r) || !std::isfinite(capsule->height)) {
      return "capsule needs radius > 0 and height >= 2 * radius";
    }
    // Bullet wants the distance between the cap centres: height 2 with radius 0.5 gives 1, and
    // height 1 gives 0, a plain sphere.
    const float length = capsule->height - 2.0f * r;
    switch (capsule->axis) {
      case CapsuleAxis::X: c.shape = std::make_unique<btCapsuleShapeX>(r, length); break;
      case CapsuleAxis::Y: c.shape = std::make_unique<btCapsuleShape>(r, length); break;
      case CapsuleAxis::Z: c.shape = std::make_unique<btCapsuleShapeZ>(r, length); break;
    }
  } else if (const auto* hull = std::get_if<ColliderConvexHull>(&c.shapeDesc)) {
    if (hull->points.size() < 4) return "convex hull needs at least 4 points";
    // Built in a local and moved into c.shape at the end, so a bad point leaves no half-filled
    // hull behind.
    auto shape = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& p : hull->points) {
      if (!Finite(p)) return "convex hull point is not finite";
      // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
      // points.
      shape->addPoint(ToBt(p), false);
    }
    shape->recalcLocalAabb();
    shape->setMargin(0.01f);
    c.shape = std::move(shape);
  } else if (const auto* mesh = std::get_if<ColliderMesh>(&c.shapeDesc)) {
    if (mesh->indices.empty() || mesh->indices.size() % 3 != 0) {
      return "mesh indices must be a non-empty multiple of 3";
    }
    c.mesh = std::make_unique<btTriangleMesh>(true, false);
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
      for (std::size_t k = 0; k < 3; ++k) {
        // Checked before addTriangle below reads the vertices, so a bad index is never used to
        // look one up.
        if (mesh->indices[i + k] >= mesh->vertices.size()) {
          return "mesh index " + std::to_string(mesh->indices[i + k]) + " is out of range (" +
                 std::to_string(mesh->vertices.size()) + " vertices)";
        }
      }
      c.mesh->addTriangle(ToBt(mesh->vertices[mesh->indices[i]]),
                          ToBt(mesh->vertices[mesh->indices[i + 1]]),
                          ToBt(mesh->vertices[mesh->indices[i + 2]]), false);
    }
    // The shape refers to the triangle data without copying it, so c.mesh has to live as long as
    // c.shape.
    c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
  }
  return {};
}

}  // namespace

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<detail::WorldState>()) {}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::Gravity() const { return state_->gravity; }

// Sleeping bodies are woken because Step skips them, and they would otherwise hang where they are
// under the new gravity.
void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  if (!Finite(gravity)) {
    log::Error("PhysicsWorld::SetGravity: gravity is not finite; kept");
    return;
  }
  state_->gravity = gravity;
  for (BodyState* b : state_->bodies) {
    if (b->inWorld) b->rb->activate(true);
  }
}

std::unique_ptr<PhysicsBody> PhysicsWorld::CreateBody(const PhysicsBodyDesc& desc) {
  auto s = std::make_unique<BodyState>();
  s->world = state_.get();
  s->serial = state_->nextSerial++;
  // Zero, negative, NaN and infinite masses all become 1. The test below also reports NaN, which
  // is unequal to everything.
  s->mass = desc.mass > 0.0f && std::isfinite(desc.mass) ? desc.mass : 1.0f;
  if (s->mass != desc.mass) log::Error("PhysicsWorld::CreateBody: mass must be positive; using 1 kg");
  // Zero comes first on purpose: std::max returns its first argument when the comparison is false,
  // so a NaN setting becomes 0 here.
  s->drag = std::max(0.0f, desc.drag);
  s->angularDrag = std::max(0.0f, desc.angularDrag);
  s->maxAngularVelocity = std::max(0.0f, desc.maxAngularVelocity);
  s->kinematic = desc.isKinematic;
  s->useGravity = desc.useGravity;
  s->sleepingAllowed = desc.sleepingAllowed;
  btRigidBody::btRigidBodyConstructionInfo info(s->mass, nullptr, &s->empty, ToBt(s->Inertia()));
  // Bullet's own damping stays at zero because Step applies drag itself; a value here would slow
  // the body twice.
  info.m_linearDamping = 0.0f;
  info.m_angularDamping = 0.0f;
  info.m_friction = 0.6f;
  s->rb = std::make_unique<btRigidBody>(info);
  s->rb->setUserPointer(s.get());
  s->rb->setUserIndex(detail::kOwnerBody);
  s->rb->setDamping(0.0f, 0.0f);
  // Step adds gravity per body, following useGravity, so Bullet must not add its own on top.
  s->rb->setFlags(BT_DISABLE_WORLD_GRAVITY);  // no gyroscopic term either: flips stay predictable
  const glm::vec3 position = Finite(desc.position) ? desc.position : glm::vec3(0.0f);
  const glm::quat rotation = Finite(desc.rotation) ? glm::normalize(desc.rotation) : glm::quat(1, 0, 0, 0);
  s->rb->setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
  s->rb->setInterpolationWorldTransform(s->rb->getWorldTransform());
  detail::ApplyMassProperties(*s);
  detail::AddBodyToWorld(*s);
  // Taken before the move below, which leaves s null.
  BodyState* raw = s.get();
  auto body = Access::MakeBody(std::move(s));
  raw->self = body.get();
  state_->bodies.push_back(raw);
  return body;
}

std::unique_ptr<Collider> PhysicsWorld::CreateCollider(const ColliderDesc& desc, PhysicsBody* body) {
  auto s = std::make_unique<ColliderState>();
  s->world = state_.get();
  s->serial = state_->nextSerial++;
  s->shapeDesc = desc.shape;
  // Every failing check returns before the collider is put in any list, so a refused one leaves
  // nothing to undo.
  if (std::string error = BuildShape(*s); !error.empty()) {
    log::Error("PhysicsWorld::CreateCollider: " + error + " (tag \"" + desc.tag + "\")");
    return nullptr;
  }
  if (!Finite(desc.localPosition) || !Finite(desc.localRotation)) {
    log::Error("PhysicsWorld::CreateCollider: pose is not finite (tag \"" + desc.tag + "\")");
    return nullptr;
  }
  s->localPosition = desc.localPosition;
  s->localRotation = glm::normalize(desc.localRotation);
  s->tag = desc.tag;
  if (desc.layer < 0 || desc.layer >= kLayerCount) {
    log::Error("PhysicsWorld::CreateCollider: layer " + std::to_string(desc.layer) +
               " is out of range 0..31; using 0 (tag \"" + desc.tag + "\")");
  } else {
    s->layer = desc.layer;
  }
  s->trigger = desc.isTrigger;
  s->enabled = desc.enabled;
  ColliderState* raw = s.get();
  auto collider = Access::MakeCollider(std::move(s));
  raw->self = collider.get();
  // The size before push_back is the slot the collider is about to get.
  raw->worldIndex = state_->colliders.size();
  state_->colliders.push_back(raw);
  if (body != nullptr) {
    BodyState& b = Access::Of(*body);
    if (raw->IsMesh() && !b.kinematic && !raw->trigger) {
      log::Warning("PhysicsWorld::CreateCollider: a mesh on a dynamic body neither adds mass nor "
                   "collides with other meshes (tag \"" + desc.tag + "\")");
    }
    raw->body = &b;
    b.colliders.push_back(raw);
    b.publicColliders.push_back(collider.get());
    // Triggers don't rebuild the body; a solid collider does, once it is in the body's list.
    if (!raw->trigger) detail::RebuildBody(b);
  }
  detail::RefreshStandalone(*raw);
  return collider;
}

std::unique_ptr<PhysicsWheel> PhysicsWorld::CreateWheel(PhysicsBody& body, glm::vec3 localPosition) {
  if (!Finite(localPosition)) {
    log::Error("PhysicsWorld::CreateWheel: hard point is not finite; using the body origin");
    localPosition = glm::vec3(0.0f);
  }
  auto wheel = Access::MakeWheel(state_.get(), &body, localPosition);
  // The wheel is listed with the world and with its body; Step reaches it through the body's list.
  state_->wheels.push_back(wheel.get());
  Access::Of(body).wheels.push_back(wheel.get());
  return wheel;
}

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) {
    log::Error("PhysicsWorld::Step: dt must be a positive number of seconds; step skipped");
    return;
  }
  detail::WorldState& w = *state_;
  detail::AddPendingStatics(w);  // colliders switched on since the last step

  // 1. Forces and gravity into velocities.
  for (BodyState* b : w.bodies) {
    // Recorded before any force is applied, and for kinematic bodies too, so these hold the
    // velocities at the start of the step.
    b->startLinear = b->LinearVelocity();
    b->startAngular = b->AngularVelocity();
    const bool pushed = b->force != glm::vec3(0.0f) || b->torque != glm::vec3(0.0f);
    if (!b->inWorld || b->kinematic) {
      b->force = b->torque = glm::vec3(0.0f);
      continue;
    }
    if (!b->rb->isActive()) {
      // A sleeping body stays asleep and gets no gravity unless a force or torque is waiting,
      // which wakes it.
      if (!pushed) continue;
      b->rb->activate(true);
    }
    const glm::vec3 g = b->useGravity ? w.gravity : glm::vec3(0.0f);
    // Gravity is an acceleration, so it is added after the force is divided by mass. With 500 N up
    // on 250 kg, gravity 9.81 down and dt 0.02, the change is (2 - 9.81) * 0.02 = -0.156 m/s.
    const glm::vec3 v = b->LinearVelocity() + (b->force * b->InvMass() + g) * dt;
    const glm::vec3 av = b->AngularVelocity() + b->InvInertiaWorld() * b->torque * dt;
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->setAngularVelocity(ToBt(av));
    // Forces last for one step; the caller has to apply them again for the next.
    b->force = b->torque = glm::vec3(0.0f);
  }

  // 2. Wheels, body by body (sprung masses need all wheels of a body).
  const float g = glm::length(w.gravity);
  std::vector<PhysicsWheel*>& active = w.activeWheels;
  std::vector<float>& sprung = w.sprungMasses;
  for (BodyState* b : w.bodies) {
    if (b->wheels.empty()) continue;
    WorkScope scope(w.observer, Work::Wheels);
    // The two scratch vectors live in the world state and are reused from body to body, which
    // saves allocating them each time.
    active.clear();
    for (PhysicsWheel* wheel : b->wheels) {
      if (wheel->Enabled()) active.push_back(wheel);
    }
    // Only enabled wheels share the load, and sprung[i] belongs to active[i]. The loop below
    // matches them up again and gives a disabled wheel 0.
    detail::SprungMasses(*b, active, b->useGravity ? g : 0.0f, sprung);
    for (PhysicsWheel* wheel : b->wheels) {
      const auto it = std::find(active.begin(), active.end(), wheel);
      const float ms = it == active.end() ? 0.0f : sprung[static_cast<std::size_t>(it - active.begin())];
      Access::Suspend(*wheel, dt, ms);
    }
    // Separate loops, so that every wheel of the body has been through Suspend before the first
    // Drive, and through Drive before the first Hold.
    for (PhysicsWheel* wheel : b->wheels) Access::Drive(*wheel, dt);
    for (int pass = 0; pass < kHoldPasses; ++pass) {
      for (PhysicsWheel* wheel : b->wheels) Access::Hold(*wheel);
    }
  }

  // 3. Drag, frozen axes, angular speed limit.
  for (BodyState* b : w.bodies) {
    if (!b->inWorld || b->kinematic || !b->rb->isActive()) continue;
    // Clamped so that strong drag stops the body and can't reverse it: drag 60 at dt 0.02 gives 1
    // - 1.2, which becomes 0.
    glm::vec3 v = b->LinearVelocity() * std::max(0.0f, 1.0f - b->drag * dt);
    glm::vec3 av = b->AngularVelocity() * std::max(0.0f, 1.0f - b->angularDrag * dt);
    av = b->WithoutFrozen(av);
    const float speed = glm::length(av);
    // Scales the spin down but keeps its axis: speed 10 with a limit of 7 is multiplied by 0.7.
    if (speed > b->maxAngularVelocity) av *= b->maxAngularVelocity / speed;
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->setAngularVelocity(ToBt(av));
    // The velocities as Bullet receives them, before contacts change them.
    b->preSolveLinear = v;
    b->preSolveAngular = av;
  }

  // 4. One Bullet step: contacts, solve, integrate.
  for (BodyState* b : w.bodies) {
    // Standalone colliders are synced before the step so that contacts are found at the current
    // pose, and again afterwards because the solver has moved the dynamic bodies.
    for (ColliderState* c : b->colliders) {
      if (c->Standalone()) detail::SyncStandalone(*c);
    }
  }
  {
    WorkScope scope(w.observer, Work::BulletStep);
    // With zero substeps Bullet advances by exactly dt in one go, instead of saving up time for
    // fixed-size substeps.
    w.world.stepSimulation(dt, 0, dt);
  }
  for (BodyState* b : w.bodies) {
    if (!b->inWorld || b->kinematic) continue;
    for (ColliderState* c : b->colliders) {
      if (c->Standalone()) detail::SyncStandalone(*c);
    }
  }

  // 5. Events.
  detail::ScanContacts(w);
}

void PhysicsWorld::SetWorkObserver(WorkObserver* observer) { state_->observer = observer; }

// The exchange leaves an empty queue behind, so each event is handed out once.
std::vector<TriggerEvent> PhysicsWorld::TakeTriggerEvents() { return std::exchange(state_->triggerEvents, {}); }

std::vector<CollisionEvent> PhysicsWorld::TakeCollisionEvents() {
  return std::exchange(state_->collisionEvents, {});
}

}  // namespace engine
