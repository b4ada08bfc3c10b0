/*
 * Moves bodies and colliders into and out of the Bullet world and keeps their flags, poses and
 * lists in step with it. A body's enabled solid colliders become children of one compound shape,
 * which RebuildBody lays out around the centre of mass, while standalone colliders have Bullet
 * objects of their own. Those without a body wait in a pending list until AddPendingStatics enters
 * them as a batch. User pointers and indices on the Bullet objects lead contacts and queries back
 * to the owning state. The last function splits a body's mass over its wheels.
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

// The world's membership: bodies and colliders entering and leaving it, its making and
// ending, and the wheels' share of the sprung mass.
namespace engine::detail {

// --- World membership ---

void AddBodyToWorld(BodyState& b) {
  if (b.inWorld || b.world == nullptr) return;
  // The state is forced because Bullet's plain setter refuses to leave DISABLE_DEACTIVATION, which
  // would keep a body awake after sleeping is allowed again.
  if (b.kinematic || !b.sleepingAllowed) {
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->setDeactivationTime(0.0f);
  }
  const int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  const int mask = b.kinematic ? kMaskKinematic : kMaskDynamic;
  b.world->world.addRigidBody(b.rb.get(), group, mask);
  // Bullet gives a dynamic body the world's gravity when it is added, so this must come after the
  // add.
  b.rb->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  b.world->world.removeRigidBody(b.rb.get());
  b.inWorld = false;
}

void ApplyMassProperties(BodyState& b) {
  int flags = b.rb->getCollisionFlags();
  if (b.kinematic) {
    b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    b.rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rb->setMassProps(b.mass, ToBt(b.Inertia()));
    // setMassProps rewrites the inverse inertia, so frozen axes are zeroed after it. A zero entry
    // means no torque can turn the body about that local axis.
    btVector3 inv = b.rb->getInvInertiaDiagLocal();
    if (b.frozen.x) inv.setX(0.0f);
    if (b.frozen.y) inv.setY(0.0f);
    if (b.frozen.z) inv.setZ(0.0f);
    b.rb->setInvInertiaDiagLocal(inv);
  }
  b.rb->updateInertiaTensor();
}

void RebuildBody(BodyState& b) {
  // The poses are read before com changes, because Position() subtracts the current com.
  const glm::vec3 position = b.Position();
  const glm::quat rotation = b.Rotation();
  const btTransform& oldInterp = b.rb->getInterpolationWorldTransform();
  const glm::quat interpRotation = ToGlm(oldInterp.getRotation());
  const glm::vec3 interpPosition = ToGlm(oldInterp.getOrigin()) - interpRotation * b.com;
  const glm::vec3 oldCom = b.com;

  const std::vector<ColliderState*> previous = std::move(b.children);
  b.children.clear();
  std::vector<ShapeInstance> shapes;
  for (ColliderState* c : b.colliders) {
    c->childIndex = -1;
    // Disabled colliders and triggers keep childIndex -1 and add neither shape nor mass.
    if (!c->enabled || c->trigger) continue;
    c->childIndex = static_cast<int>(b.children.size());
    b.children.push_back(c);
    shapes.push_back({&c->shapeDesc, c->localPosition, c->localRotation});
  }
  const MassProperties mp = ComputeMassProperties(shapes);
  // When no shape has volume, as with triggers alone, the body still gets a nonzero inertia, and
  // its centre of mass falls back to the frame's origin unless a custom one is set.
  b.autoUnitInertia = mp.valid ? mp.unitInertia : glm::vec3(1.0f / 6.0f);
  b.com = b.customCom ? b.customComValue : (mp.valid ? mp.centroid : glm::vec3(0.0f));

  auto childTransform = [&](const ColliderState* c) {
    return btTransform(ToBt(c->localRotation), ToBt(c->localPosition - b.com));
  };
  if (previous == b.children && b.compound.getNumChildShapes() == static_cast<int>(b.children.size())) {
    // Same children (a moved centre of mass or collider): move them in place, which
    // keeps Bullet's cached contacts for the body.
    for (std::size_t i = 0; i < b.children.size(); ++i) {
      // The false argument puts off the compound's bounds, which are recomputed once after the
      // loop.
      b.compound.updateChildTransform(static_cast<int>(i), childTransform(b.children[i]), false);
    }
    b.compound.recalculateLocalAabb();
  } else {
    // Removing from the end moves no other child. The refill follows b.children, so a compound
    // index is also an index into that list, which ResolveCollider relies on.
    while (b.compound.getNumChildShapes() > 0) {
      b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    }
    for (ColliderState* c : b.children) b.compound.addChildShape(childTransform(c), c->shape.get());
  }
  btCollisionShape* wanted = b.children.empty() ? static_cast<btCollisionShape*>(&b.empty)
                                                : static_cast<btCollisionShape*>(&b.compound);
  // Bullet's cached pairs were made for the old kind of shape, so a body that switches between
  // empty and compound leaves the world and enters it again.
  const bool readd = b.inWorld && b.rb->getCollisionShape() != wanted;
  if (readd) RemoveBodyFromWorld(b);
  b.rb->setCollisionShape(wanted);

  // Same pose and same motion of every point: only the reference point moved.
  const glm::vec3 w = b.AngularVelocity();
  // The velocity is restated at the new centre of mass. Spinning at 2 rad/s about z, a shift of
  // com by (1, 0, 0) adds (0, 2, 0) when unrotated.
  const glm::vec3 v = b.LinearVelocity() + glm::cross(w, rotation * (b.com - oldCom));
  b.rb->setWorldTransform(btTransform(ToBt(rotation), ToBt(position + rotation * b.com)));
  b.rb->setInterpolationWorldTransform(
      btTransform(ToBt(interpRotation), ToBt(interpPosition + interpRotation * b.com)));
  if (!b.kinematic) b.rb->setLinearVelocity(ToBt(v));
  ApplyMassProperties(b);

  if (readd) {
    AddBodyToWorld(b);
  } else if (b.inWorld) {
    b.world->world.updateSingleAabb(b.rb.get());
  }
}

void SyncStandalone(ColliderState& c) {
  if (!c.object) return;
  c.object->setWorldTransform(c.WorldTransform());
  c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
  // A collider still pending has no bounds to update; AddToWorld reads its pose afresh when it
  // enters.
  if (c.objectInWorld) {
    WorkScope scope(c.world->observer, Work::BulletPose);
    c.world->world.updateSingleAabb(c.object.get());
  }
}

namespace {

void AddToWorld(ColliderState& c) {
  c.object->setWorldTransform(c.WorldTransform());
  c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
  const bool carried = c.body != nullptr;
  const int group = !c.trigger ? kGroupStatic : (carried ? kGroupMovingTrigger : kGroupTrigger);
  const int mask = !c.trigger ? kMaskStatic : (carried ? kMaskMovingTrigger : kMaskTrigger);
  // A carried trigger moves and stays awake (it must meet statics); statics sleep,
  // so their pairs with sleeping bodies are skipped and keep their manifolds.
  int flags = carried ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.world->world.addCollisionObject(c.object.get(), group, mask);
  c.object->forceActivationState(carried ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (!carried) {
    // What Bullet's island pass would give a static object each step (it skips them).
    c.object->setIslandTag(-1);
    c.object->setCompanionId(-2);
  }
  c.objectInWorld = true;
}

void Unpend(ColliderState& c) {
  if (!c.pending) return;
  auto& v = c.world->pendingStatics;
  // The slot is checked as well as the flag, since AddPendingStatics takes the list away while its
  // members are still marked pending.
  if (c.pendingIndex < v.size() && v[c.pendingIndex] == &c) {
    // The last entry fills the gap and learns its new index, so removal takes constant time:
    // taking B out of A, B, C leaves A, C with C at index 1.
    v[c.pendingIndex] = v.back();
    v[c.pendingIndex]->pendingIndex = c.pendingIndex;
    v.pop_back();
  }
  c.pending = false;
}

}  // namespace

// Brings the Bullet object in line with the enabled flag and the body's membership. AddBodyToWorld
// and RemoveBodyFromWorld do not call it, so a carried collider needs a call of its own after
// them.
void RefreshStandalone(ColliderState& c) {
  if (c.world == nullptr || !c.Standalone()) return;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(&c);
    c.object->setUserIndex(kOwnerCollider);
  }
  const bool wanted = c.enabled && (c.body == nullptr || c.body->inWorld);
  // Carried colliders enter at once. Static ones are queued, and the pending flag keeps a repeated
  // call from queuing them twice.
  if (wanted && !c.objectInWorld && !c.pending) {
    if (c.body != nullptr) {
      AddToWorld(c);
    } else {
      c.pending = true;
      c.pendingIndex = c.world->pendingStatics.size();
      c.world->pendingStatics.push_back(&c);
    }
  } else if (!wanted) {
    Unpend(c);
    if (c.objectInWorld) {
      c.world->world.removeCollisionObject(c.object.get());
      c.objectInWorld = false;
    }
  }
}

void AddPendingStatics(WorldState& w) {
  std::vector<ColliderState*> batch;
  batch.swap(w.pendingStatics);
  if (batch.empty()) return;
  WorkScope scope(w.observer, Work::BulletStatics);
  // Bit-reversed order: each prefix of the batch is spread evenly over it, and so is
  // each suffix (Bullet moves resting objects to its static tree later, newest first,
  // and casts walk that tree every step, so both trees come out balanced).
  // The order jumps across the batch, so each collider would be a cache miss: the walk
  // fetches the colliders some places ahead, and their Bullet objects a little later.
  unsigned bits = 0;
  while ((std::size_t{1} << bits) < batch.size()) ++bits;
  std::vector<ColliderState*>& order = w.staticOrder;
  order.clear();
  // With 5 colliders, bits is 3 and r from 0 to 7 gives 0, 4, 2, 6, 1, 5, 3, 7; the places past
  // the end are skipped, leaving 0, 4, 2, 1, 3.
  for (std::size_t r = 0; r < (std::size_t{1} << bits); ++r) {
    std::size_t i = 0;
    for (unsigned b = 0; b < bits; ++b)
      if (r & (std::size_t{1} << b)) i |= std::size_t{1} << (bits - 1 - b);
    if (i < batch.size()) order.push_back(batch[i]);
  }
  constexpr std::size_t kAhead = 16, kObjectAhead = 8;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + kAhead < order.size()) __builtin_prefetch(order[k + kAhead]);
    if (k + kObjectAhead < order.size())
      if (btCollisionObject* o = order[k + kObjectAhead]->object.get()) __builtin_prefetch(o);
    ColliderState& c = *order[k];
    c.pending = false;
    if (c.world == &w && !c.objectInWorld) AddToWorld(c);
  }
}

void DestroyStandaloneObject(ColliderState& c) {
  Unpend(c);
  // Bullet's world holds a raw pointer to the object, so it is removed before the object is freed.
  if (c.objectInWorld) c.world->world.removeCollisionObject(c.object.get());
  c.objectInWorld = false;
  c.object.reset();
}

ColliderState* ResolveCollider(const btCollisionObject* object, int childIndex) {
  if (object == nullptr) return nullptr;
  if (object->getUserIndex() == kOwnerCollider) {
    return static_cast<ColliderState*>(object->getUserPointer());
  }
  if (object->getUserIndex() != kOwnerBody) return nullptr;
  const auto* b = static_cast<const BodyState*>(object->getUserPointer());
  if (b->children.empty()) return nullptr;
  if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) {
    return b->children[static_cast<std::size_t>(childIndex)];
  }
  // Without a usable index, such as the -1 a query passes when Bullet gives no shape info, the
  // first child stands for the body.
  return b->children.front();
}

BodyState* OwnerBody(const btCollisionObject* object) {
  if (object == nullptr) return nullptr;
  if (object->getUserIndex() == kOwnerBody) return static_cast<BodyState*>(object->getUserPointer());
  if (object->getUserIndex() == kOwnerCollider) {
    return static_cast<ColliderState*>(object->getUserPointer())->body;
  }
  return nullptr;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Installing a filter callback replaces Bullet's own group and mask test, so it is repeated
  // here, and both sides must accept the other.
  const bool collides = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  if (!collides) return false;
  const BodyState* b0 = OwnerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const BodyState* b1 = OwnerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
  // A body never pairs with its own standalone colliders. The null test is needed because two
  // colliders without a body would otherwise count as having the same one.
  return b0 == nullptr || b0 != b1;
}

WorldState::WorldState() {
  world.setGravity(btVector3(0, 0, 0));  // applied per body in Step
  world.setForceUpdateAllAabbs(false);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

WorldState::~WorldState() {
  // Handles that outlive the world become inert.
  for (PhysicsWheel* wheel : wheels) Access::Detach(*wheel);
  pendingStatics.clear();
  // Clearing the flags along with the world pointer lets a later Unpend or DestroyStandaloneObject
  // on a surviving collider return without touching the world.
  for (ColliderState* c : colliders) {
    if (c->objectInWorld) world.removeCollisionObject(c->object.get());
    c->objectInWorld = false;
    c->pending = false;
    c->world = nullptr;
    c->body = nullptr;
  }
  for (BodyState* b : bodies) {
    // Removal goes through b->world, so the pointer is cleared only afterwards.
    RemoveBodyFromWorld(*b);
    b->world = nullptr;
    b->colliders.clear();
    b->children.clear();
    b->publicColliders.clear();
    b->wheels.clear();
  }
}

// --- Wheels ---

void SprungMasses(const BodyState& b, const std::vector<PhysicsWheel*>& wheels, float gravity,
                  std::vector<float>& out) {
  // Every wheel starts at zero, which is also the answer when gravity is zero or negative.
  out.assign(wheels.size(), 0.0f);
  if (wheels.empty() || gravity <= 0.0f) return;
  const float m = b.mass;
  if (wheels.size() == 1) {
    out[0] = m;
    return;
  }
  if (wheels.size() == 2) {
    // Lever rule along the line through both hard points.
    const glm::vec3 p0 = wheels[0]->LocalPosition();
    const glm::vec3 d = wheels[1]->LocalPosition() - p0;
    const float len2 = glm::dot(d, d);
    // The share follows the centre of mass along the line: wheels at z = -1 and 3 with com at 0
    // give t = 0.25, so 1000 kg splits into 750 and 250. Beyond either end the nearer wheel takes
    // everything, and wheels at the same point share equally.
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(b.com - p0, d) / len2, 0.0f, 1.0f) : 0.5f;
    out[0] = m * (1.0f - t);
    out[1] = m * t;
    return;
  }
  // Least-norm split meeting total mass and both horizontal moments:
  // minimise |ms|² subject to A·ms = M·(1, x_c, z_c), A rows (1, x_i, z_i).
  glm::mat3 aat(0.0f);
  for (PhysicsWheel* wh : wheels) {
    // Only x and z enter, so the height of a hard point has no effect on its share.
    const glm::vec3 row(1.0f, wh->LocalPosition().x, wh->LocalPosition().z);
    aat += glm::outerProduct(row, row);
  }
  // Wheels that all lie on one line make the matrix singular; this small diagonal keeps it
  // invertible.
  aat += glm::mat3(1e-6f);
  const glm::vec3 rhs = m * glm::vec3(1.0f, b.com.x, b.com.z);
  const glm::vec3 lambda = glm::inverse(aat) * rhs;
  float sum = 0.0f;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const glm::vec3 row(1.0f, wheels[i]->LocalPosition().x, wheels[i]->LocalPosition().z);
    // A centre of mass outside the wheels can give a negative share, which is cut to zero because
    // a wheel cannot carry less than nothing.
    out[i] = std::max(0.0f, glm::dot(row, lambda));
    sum += out[i];
  }
  // Rescaling brings the total back to m after the cut, and an even split covers the case where
  // nothing is left to scale.
  for (float& v : out) v = sum > 0.0f ? v * m / sum : m / static_cast<float>(wheels.size());
}

}  // namespace engine::detail
