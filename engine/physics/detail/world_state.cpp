/*
 * Keeps Bullet in step with the engine's bodies and colliders, turns its contacts into enter and
 * exit events, shares a body's mass among wheels and answers casts. A body's solid colliders are
 * children of one compound placed about the centre of mass, while static colliders and triggers
 * have Bullet objects of their own. Newly enabled static colliders wait in a pending list that
 * casts flush before they look. User pointers on the Bullet objects lead from a contact or hit
 * back to its collider, and the step's passes are narrowed to what can move.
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

namespace engine::detail {

// Contact points closer than this count as touching for collision events; trigger
// overlaps need actual penetration.
constexpr float kTouchDistance = 0.005f;

// --- ColliderState / BodyState ---

btTransform ColliderState::WorldTransform() const {
  const btTransform local(ToBt(localRotation), ToBt(localPosition));
  // Without a body the local pose already is the world pose.
  if (body == nullptr) return local;
  const btTransform bodyPose(ToBt(body->Rotation()), ToBt(body->Position()));
  return bodyPose * local;
}

glm::quat BodyState::Rotation() const { return ToGlm(rb->getWorldTransform().getRotation()); }
glm::vec3 BodyState::WorldCom() const { return ToGlm(rb->getWorldTransform().getOrigin()); }
// Bullet's origin for a body is its centre of mass, so the offset is turned and taken off: with
// com (0, 1, 0), no rotation and a Bullet origin at y = 5, the position is y = 4.
glm::vec3 BodyState::Position() const { return WorldCom() - Rotation() * com; }
glm::vec3 BodyState::LinearVelocity() const { return ToGlm(rb->getLinearVelocity()); }
glm::vec3 BodyState::AngularVelocity() const { return ToGlm(rb->getAngularVelocity()); }
float BodyState::InvMass() const { return kinematic ? 0.0f : rb->getInvMass(); }

glm::mat3 BodyState::InvInertiaWorld() const {
  if (kinematic) return glm::mat3(0.0f);
  const btMatrix3x3& basis = rb->getWorldTransform().getBasis();
  const btVector3& diag = rb->getInvInertiaDiagLocal();
  // The cached tensor is reused while the basis and the local diagonal are exactly equal to those
  // it was made from. Code that turns the body or changes its mass therefore need not clear the
  // cache.
  if (invInertiaKept && basis == invInertiaBasis && diag == invInertiaDiag) return invInertiaWorld;
  const glm::mat3 r = glm::mat3_cast(Rotation());
  const glm::vec3 inv = ToGlm(diag);
  glm::mat3 d(0.0f);
  d[0][0] = inv.x;
  d[1][1] = inv.y;
  d[2][2] = inv.z;
  // The inertia is diagonal in the body's axes; this turns it into world axes.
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
  // Solver impulses do not alter a kinematic body, so its live velocity serves.
  if (kinematic) return PointVelocity(p);
  return preSolveLinear + glm::cross(preSolveAngular, p - WorldCom());
}

// Subtracts the part of an angular velocity that lies along each frozen body axis. With y frozen
// and no rotation, (1, 2, 3) becomes (1, 0, 3). The axes are perpendicular, so removing one leaves
// the others as they were.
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

// Velocity gained at p along dir per unit of impulse along dir, which must have unit length. If
// the line of action passes through the centre of mass the cross product is zero and the plain
// inverse mass remains. A kinematic body gives 0.
float BodyState::InvEffectiveMass(glm::vec3 p, glm::vec3 dir) const {
  const glm::vec3 rn = glm::cross(p - WorldCom(), dir);
  return InvMass() + glm::dot(rn, InvInertiaWorld() * rn);
}

void BodyState::ApplyImpulse(glm::vec3 impulse, glm::vec3 p) {
  if (kinematic) return;
  const glm::vec3 v = LinearVelocity() + impulse * InvMass();
  // Frozen axes have zero inverse inertia, so an off-centre impulse adds no spin about them.
  const glm::vec3 w = AngularVelocity() + InvInertiaWorld() * glm::cross(p - WorldCom(), impulse);
  rb->setLinearVelocity(ToBt(v));
  rb->setAngularVelocity(ToBt(w));
}

// Places the body by its own origin, not its centre of mass. Works for a body outside the world
// too; the broadphase and activation steps are then skipped.
void BodyState::SetPose(glm::vec3 position, glm::quat rotation, bool teleport) {
  rotation = glm::normalize(rotation);
  const btTransform t(ToBt(rotation), ToBt(position + rotation * com));
  rb->setWorldTransform(t);
  // A kinematic body that moves without teleporting keeps its old interpolation pose, because
  // Bullet derives its velocity from the distance between the two poses. Overwriting it would make
  // the body push others as if it stood still.
  if (teleport || !kinematic) rb->setInterpolationWorldTransform(t);
  {
    WorkScope scope(world ? world->observer : nullptr, Work::BulletPose);
    // The world inertia tensor depends on the orientation, so it is refreshed with the pose.
    rb->updateInertiaTensor();
    if (inWorld) {
      // Casts made before the next step look in the broadphase, so the bounds must follow the move
      // now.
      world->world.updateSingleAabb(rb.get());
      rb->activate(true);
    }
  }
  // Triggers carried by the body are separate Bullet objects and do not move with the compound.
  for (ColliderState* c : colliders) {
    if (c->Standalone()) SyncStandalone(*c);
  }
}

// --- World membership ---

void AddBodyToWorld(BodyState& b) {
  if (b.inWorld || b.world == nullptr) return;
  // Bodies that must not fall asleep get the state in which Bullet skips deactivation; the others
  // start awake with a fresh sleep timer.
  if (b.kinematic || !b.sleepingAllowed) {
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->setDeactivationTime(0.0f);
  }
  const int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  const int mask = b.kinematic ? kMaskKinematic : kMaskDynamic;
  b.world->world.addRigidBody(b.rb.get(), group, mask);
  // Adding a dynamic body hands it the world's gravity, so this has to come after the call.
  b.rb->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  b.world->world.removeRigidBody(b.rb.get());
  b.inWorld = false;
}

// Sets the kinematic flag, mass and inertia together from the body's settings. RebuildBody calls
// it after the automatic inertia has been refreshed.
void ApplyMassProperties(BodyState& b) {
  int flags = b.rb->getCollisionFlags();
  if (b.kinematic) {
    b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    b.rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rb->setMassProps(b.mass, ToBt(b.Inertia()));
    // setMassProps has just rewritten the diagonal, so the frozen axes are zeroed after it. A zero
    // inverse means no torque can turn the body about that axis.
    btVector3 inv = b.rb->getInvInertiaDiagLocal();
    if (b.frozen.x) inv.setX(0.0f);
    if (b.frozen.y) inv.setY(0.0f);
    if (b.frozen.z) inv.setZ(0.0f);
    b.rb->setInvInertiaDiagLocal(inv);
  }
  // Comes last because the world tensor is computed from the local diagonal set above.
  b.rb->updateInertiaTensor();
}

// Works out the compound, centre of mass and inertia afresh from the collider list, while the body
// keeps its pose and motion. It is needed after a change to which colliders are solid and enabled,
// or to where they sit.
void RebuildBody(BodyState& b) {
  // Read before com changes: the same Bullet origin would stand for another position under the new
  // centre of mass.
  const glm::vec3 position = b.Position();
  const glm::quat rotation = b.Rotation();
  const btTransform& oldInterp = b.rb->getInterpolationWorldTransform();
  const glm::quat interpRotation = ToGlm(oldInterp.getRotation());
  const glm::vec3 interpPosition = ToGlm(oldInterp.getOrigin()) - interpRotation * b.com;
  const glm::vec3 oldCom = b.com;

  // The old child list is kept to tell a mere move from a change of membership.
  const std::vector<ColliderState*> previous = std::move(b.children);
  b.children.clear();
  std::vector<ShapeInstance> shapes;
  for (ColliderState* c : b.colliders) {
    // Colliders left out below keep -1, which tells the collider's destructor that the compound
    // does not hold its shape.
    c->childIndex = -1;
    if (!c->enabled || c->trigger) continue;
    c->childIndex = static_cast<int>(b.children.size());
    b.children.push_back(c);
    shapes.push_back({&c->shapeDesc, c->localPosition, c->localRotation});
  }
  const MassProperties mp = ComputeMassProperties(shapes);
  // With no shape of any volume the body still gets a finite inertia, so it can turn.
  b.autoUnitInertia = mp.valid ? mp.unitInertia : glm::vec3(1.0f / 6.0f);
  b.com = b.customCom ? b.customComValue : (mp.valid ? mp.centroid : glm::vec3(0.0f));

  auto childTransform = [&](const ColliderState* c) {
    // Bullet places children relative to the centre of mass: with com (0, 0.5, 0), a collider at
    // (0, 1, 0) becomes a child at (0, 0.5, 0).
    return btTransform(ToBt(c->localRotation), ToBt(c->localPosition - b.com));
  };
  if (previous == b.children && b.compound.getNumChildShapes() == static_cast<int>(b.children.size())) {
    // Same children (a moved centre of mass or collider): move them in place, which
    // keeps Bullet's cached contacts for the body.
    for (std::size_t i = 0; i < b.children.size(); ++i) {
      // The false puts off the compound's bounds, which are recalculated once after the loop
      // rather than for every child.
      b.compound.updateChildTransform(static_cast<int>(i), childTransform(b.children[i]), false);
    }
    b.compound.recalculateLocalAabb();
  } else {
    while (b.compound.getNumChildShapes() > 0) {
      b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    }
    // Added in the order of b.children, so that Bullet's child index equals childIndex.
    // ResolveCollider depends on that match.
    for (ColliderState* c : b.children) b.compound.addChildShape(childTransform(c), c->shape.get());
  }
  // A body with no solid colliders uses the empty shape instead of a compound without children.
  btCollisionShape* wanted = b.children.empty() ? static_cast<btCollisionShape*>(&b.empty)
                                                : static_cast<btCollisionShape*>(&b.compound);
  // Bullet picks a pair's collision algorithm by shape type when the pair is formed. Changing the
  // type under a body in the world would leave cached pairs with the wrong one, so the body leaves
  // and comes back.
  const bool readd = b.inWorld && b.rb->getCollisionShape() != wanted;
  if (readd) RemoveBodyFromWorld(b);
  b.rb->setCollisionShape(wanted);

  // Same pose and same motion of every point: only the reference point moved.
  const glm::vec3 w = b.AngularVelocity();
  // Velocity belongs to the centre of mass, so moving that point changes it on a spinning body. At
  // w = (0, 0, 2), a shift of (1, 0, 0) adds (0, 2, 0).
  const glm::vec3 v = b.LinearVelocity() + glm::cross(w, rotation * (b.com - oldCom));
  b.rb->setWorldTransform(btTransform(ToBt(rotation), ToBt(position + rotation * b.com)));
  b.rb->setInterpolationWorldTransform(
      btTransform(ToBt(interpRotation), ToBt(interpPosition + interpRotation * b.com)));
  // A kinematic body's velocity comes from its poses, so it is not set here.
  if (!b.kinematic) b.rb->setLinearVelocity(ToBt(v));
  ApplyMassProperties(b);

  if (readd) {
    AddBodyToWorld(b);
  } else if (b.inWorld) {
    // A body that stayed in the world may have new bounds; one added again got fresh ones on the
    // way in.
    b.world->world.updateSingleAabb(b.rb.get());
  }
}

// Moves a collider's own Bullet object to its current pose. Both transforms are set alike, so the
// move does not read as motion. A collider that is still pending has no bounds in the broadphase
// yet, and just its object is placed.
void SyncStandalone(ColliderState& c) {
  if (!c.object) return;
  c.object->setWorldTransform(c.WorldTransform());
  c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
  if (c.objectInWorld) {
    WorkScope scope(c.world->observer, Work::BulletPose);
    c.world->world.updateSingleAabb(c.object.get());
  }
}

namespace {

void AddToWorld(ColliderState& c) {
  // The pose is read again here because the collider may have moved since its object was made.
  c.object->setWorldTransform(c.WorldTransform());
  c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
  const bool carried = c.body != nullptr;
  // Solid colliders go in the static group; triggers are split by whether a body carries them,
  // since a moving trigger has to meet other things than a resting one.
  const int group = !c.trigger ? kGroupStatic : (carried ? kGroupMovingTrigger : kGroupTrigger);
  const int mask = !c.trigger ? kMaskStatic : (carried ? kMaskMovingTrigger : kMaskTrigger);
  // A carried trigger moves and stays awake (it must meet statics); statics sleep,
  // so their pairs with sleeping bodies are skipped and keep their manifolds.
  int flags = carried ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // Bullet still makes contact points for a trigger, which ScanContacts reads, but does not push
  // anything apart.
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

// Takes a collider off the waiting list by moving the last entry into its place. The slot is
// checked first, because a stored index means nothing once the list has been swapped out; the flag
// is cleared either way.
void Unpend(ColliderState& c) {
  if (!c.pending) return;
  auto& v = c.world->pendingStatics;
  if (c.pendingIndex < v.size() && v[c.pendingIndex] == &c) {
    v[c.pendingIndex] = v.back();
    v[c.pendingIndex]->pendingIndex = c.pendingIndex;
    v.pop_back();
  }
  c.pending = false;
}

}  // namespace

// Brings the Bullet object in line with the enabled flag and the body's membership. Calling it
// again without a change does nothing, and it returns at once for a collider that lives in a
// compound.
void RefreshStandalone(ColliderState& c) {
  if (c.world == nullptr || !c.Standalone()) return;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    // The pointer and index go together: the index tells ResolveCollider and OwnerBody which type
    // the pointer has.
    c.object->setUserPointer(&c);
    c.object->setUserIndex(kOwnerCollider);
  }
  // A carried trigger takes part only while its body is in the world.
  const bool wanted = c.enabled && (c.body == nullptr || c.body->inWorld);
  if (wanted && !c.objectInWorld && !c.pending) {
    // Carried triggers enter at once. Static colliders are collected so that AddPendingStatics can
    // choose the order in which a whole batch enters the broadphase.
    if (c.body != nullptr) {
      AddToWorld(c);
    } else {
      c.pending = true;
      c.pendingIndex = c.world->pendingStatics.size();
      c.world->pendingStatics.push_back(&c);
    }
  } else if (!wanted) {
    // A static collider switched on and off again before the next flush leaves the list without
    // reaching Bullet.
    Unpend(c);
    if (c.objectInWorld) {
      c.world->world.removeCollisionObject(c.object.get());
      c.objectInWorld = false;
    }
  }
}

void AddPendingStatics(WorldState& w) {
  std::vector<ColliderState*> batch;
  // Swapping empties the world's list before the work starts.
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
  // For a batch of 5, bits is 3 and r = 0..7 reversed gives 0, 4, 2, 6, 1, 5, 3, 7. Indices past
  // the end are dropped, which leaves 0, 4, 2, 1, 3, so each collider appears once.
  for (std::size_t r = 0; r < (std::size_t{1} << bits); ++r) {
    std::size_t i = 0;
    for (unsigned b = 0; b < bits; ++b)
      if (r & (std::size_t{1} << b)) i |= std::size_t{1} << (bits - 1 - b);
    if (i < batch.size()) order.push_back(batch[i]);
  }
  // The collider is fetched earlier than its object because the object's address is read out of
  // the collider.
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

// Usable in whatever state the collider is in: pending, in the world, or without an object. The
// object leaves the world before it is freed, since Bullet holds a plain pointer to it.
void DestroyStandaloneObject(ColliderState& c) {
  Unpend(c);
  if (c.objectInWorld) c.world->world.removeCollisionObject(c.object.get());
  c.objectInWorld = false;
  c.object.reset();
}

// Finds the collider behind a Bullet object. The child index matters just for a body, whose
// compound may hold several colliders; an object with an unknown user index gives nullptr.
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
  // An index outside the list, such as -1 when Bullet reports no child, falls back to the first
  // child.
  return b->children.front();
}

BodyState* OwnerBody(const btCollisionObject* object) {
  if (object == nullptr) return nullptr;
  if (object->getUserIndex() == kOwnerBody) return static_cast<BodyState*>(object->getUserPointer());
  if (object->getUserIndex() == kOwnerCollider) {
    // Null for a static collider, which belongs to no body.
    return static_cast<ColliderState*>(object->getUserPointer())->body;
  }
  return nullptr;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Both sides must accept each other's group.
  const bool collides = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  if (!collides) return false;
  const BodyState* b0 = OwnerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const BodyState* b1 = OwnerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
  // Keeps a body's carried triggers from pairing with its own compound or with each other. Two
  // objects without a body are not held to be the same owner.
  return b0 == nullptr || b0 != b1;
}

// --- The moving-only passes ---

namespace {

// Bullet's island pass over the movers alone (with its static-island optimisation, the
// only objects it numbers are the dynamic ones; the rest get fixed tags).
class MovingOnlyIslands : public btSimulationIslandManager {
public:
  explicit MovingOnlyIslands(MovingOnlyWorld& world) : world_(world) {}

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    const btAlignedObjectArray<btCollisionObject*>& movers = world_.Movers();
    int index = 0;
    for (int i = 0; i < movers.size(); ++i) {
      btCollisionObject* o = movers[i];
      // Dynamic objects are numbered 0, 1, 2... without gaps, because the union-find below is
      // sized by their count and indexed by this tag.
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    const btAlignedObjectArray<btCollisionObject*>& movers = world_.Movers();
    int index = 0;
    for (int i = 0; i < movers.size(); ++i) {
      btCollisionObject* o = movers[i];
      if (!o->isStaticOrKinematicObject()) {
        // The running index matches the one given in updateActivationState because both walk the
        // same sorted list and skip the same objects.
        o->setIslandTag(getUnionFind().find(index));
        // Bullet's island building reads this field as a position in the world's full object
        // array, so the index among the movers would point at the wrong object.
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

private:
  MovingOnlyWorld& world_;
};

}  // namespace

MovingOnlyWorld::MovingOnlyWorld(WorldState& state, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), state_(state) {
  // The base made its own island manager (and frees whichever one it holds).
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  // The base destructor frees the manager with btAlignedFree, so the replacement has to come from
  // the matching allocator.
  void* mem = btAlignedAlloc(sizeof(MovingOnlyIslands), 16);
  m_islandManager = new (mem) MovingOnlyIslands(*this);
}

// Marks the span in which the list of movers may be reused. It is discarded at both ends, so
// changes made between steps are picked up.
int MovingOnlyWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
  inStep_ = true;
  moversFresh_ = false;
  const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
  inStep_ = moversFresh_ = false;
  return steps;
}

// Collects the bodies in the world and the triggers they carry. During a step the list is built
// once and shared by the passes and substeps; outside a step it is rebuilt on every call. An
// object that left the world in the middle of a step would still be listed.
const btAlignedObjectArray<btCollisionObject*>& MovingOnlyWorld::Movers() {
  if (moversFresh_) return movers_;
  moversFresh_ = inStep_;
  movers_.resize(0);
  for (BodyState* b : state_.bodies) {
    if (b->inWorld) movers_.push_back(b->rb.get());
    for (ColliderState* c : b->colliders)
      if (c->objectInWorld && c->object) movers_.push_back(c->object.get());
  }
  // Sorting by world index gives the passes the order in which Bullet would meet these objects
  // when walking its whole array.
  movers_.quickSort([](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  return movers_;
}

void MovingOnlyWorld::updateAabbs() {
  if (getForceUpdateAllAabbs()) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // Static colliders sleep, so Bullet would skip them too; a moved one is updated when
  // it is moved (SyncStandalone).
  const btAlignedObjectArray<btCollisionObject*>& movers = Movers();
  for (int i = 0; i < movers.size(); ++i)
    if (movers[i]->isActive()) updateSingleAabb(movers[i]);
}

void MovingOnlyWorld::saveKinematicState(btScalar timeStep) {
  const btAlignedObjectArray<btCollisionObject*>& movers = Movers();
  for (int i = 0; i < movers.size(); ++i) {
    // Carried triggers are plain collision objects, for which upcast gives null.
    btRigidBody* body = btRigidBody::upcast(movers[i]);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

WorldState::WorldState() {
  world.setGravity(btVector3(0, 0, 0));  // applied per body in Step
  // Bounds of sleeping objects are then not refreshed by the step, which is why code that moves an
  // object updates them itself.
  world.setForceUpdateAllAabbs(false);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

WorldState::~WorldState() {
  // Handles that outlive the world become inert.
  for (PhysicsWheel* wheel : wheels) Access::Detach(*wheel);
  pendingStatics.clear();
  // The collider handles may outlive the world, so their objects are taken out while Bullet's
  // world still exists. A null world pointer makes the handle's destructor return early.
  for (ColliderState* c : colliders) {
    if (c->objectInWorld) world.removeCollisionObject(c->object.get());
    c->objectInWorld = false;
    c->pending = false;
    c->world = nullptr;
    c->body = nullptr;
  }
  for (BodyState* b : bodies) {
    // Needs b->world, so it comes before the pointer is cleared.
    RemoveBodyFromWorld(*b);
    b->world = nullptr;
    b->colliders.clear();
    b->children.clear();
    b->publicColliders.clear();
    b->wheels.clear();
  }
}

// --- Events ---

void ForgetCollider(WorldState& w, ColliderState& c) {
  // A pair erased here is missing from the next comparison, so a destroyed collider produces no
  // exit event. Queued events naming it go too, as their pointers would dangle.
  for (PairTable* pairs : {&w.triggerPairs, &w.contactPairs})
    std::erase_if(*pairs, [&](const auto& e) { return e.second.first == &c || e.second.second == &c; });
  for (PhysicsWheel* wheel : w.wheels) Access::ForgetGround(*wheel, c.self);
  std::erase_if(w.triggerEvents,
                [&](const TriggerEvent& e) { return e.trigger == c.self || e.other == c.self; });
  std::erase_if(w.collisionEvents,
                [&](const CollisionEvent& e) { return e.a == c.self || e.b == c.self; });
}

namespace {

// The first entry whose key is not below `key` (the tables are kept in key order).
template <class Table>
auto LowerBound(Table& table, const PairKey& key) {
  return std::lower_bound(table.begin(), table.end(), key,
                          [](const auto& e, const PairKey& k) { return e.first < k; });
}

bool Contains(const PairTable& table, const PairKey& key) {
  auto it = LowerBound(table, key);
  return it != table.end() && it->first == key;
}

// The pair under `key`, added (in key order) if new.
TrackedPair& At(PairTable& table, const PairKey& key) {
  auto it = LowerBound(table, key);
  // A new entry starts with default values; callers fill in its two colliders straight away.
  if (it == table.end() || it->first != key) it = table.insert(it, {key, TrackedPair{}});
  return it->second;
}

// Compares two scans and queues what changed, exits first. With pairs A and B before and B and C
// after, A gets an exit, C an enter and B nothing.
void EmitDifferences(const PairTable& before, const PairTable& after, bool triggers, WorldState& w) {
  auto emit = [&](const TrackedPair& p, ContactPhase phase) {
    if (triggers) {
      w.triggerEvents.push_back({p.first->self, p.second->self, phase});
    } else {
      CollisionEvent e;
      e.a = p.first->self;
      e.b = p.second->self;
      e.phase = phase;
      e.point = p.point;
      e.normal = p.normal;
      // An exit carries the last known point and normal, while its velocity and impulse stay at
      // their defaults.
      if (phase == ContactPhase::Enter) {
        e.relativeVelocity = p.relativeVelocity;
        e.impulse = p.impulse;
      }
      w.collisionEvents.push_back(e);
    }
  };
  for (const auto& [key, pair] : before) {
    if (!Contains(after, key)) emit(pair, ContactPhase::Exit);
  }
  for (const auto& [key, pair] : after) {
    if (!Contains(before, key)) emit(pair, ContactPhase::Enter);
  }
}

}  // namespace

// Reads Bullet's contact points into two tables, one for triggers and one for solid contacts, and
// queues the differences from the previous scan. Several points, even from several manifolds, fold
// into one entry per pair of colliders.
void ScanContacts(WorldState& w) {
  PairTable& triggers = w.scannedTriggers;
  PairTable& contacts = w.scannedContacts;
  triggers.clear();
  contacts.clear();
  const int manifolds = w.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    // Bullet keeps a manifold while bounds overlap, so one without points is not a touch.
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Resolved for each point, since one manifold of a compound can touch through different
      // children.
      ColliderState* c0 = ResolveCollider(o0, pt.m_index0);
      ColliderState* c1 = ResolveCollider(o1, pt.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
      if (c0->body != nullptr && c0->body == c1->body) continue;
      const float distance = pt.getDistance();
      if (c0->trigger || c1->trigger) {
        if (c0->trigger && c1->trigger) continue;
        // A positive distance is a gap. Solid contacts are given a small tolerance further down
        // instead.
        if (distance > 0.0f) continue;
        ColliderState* trigger = c0->trigger ? c0 : c1;
        ColliderState* other = c0->trigger ? c1 : c0;
        // The trigger comes first in the key and the event, whatever the serials.
        TrackedPair& p = At(triggers, {trigger->serial, other->serial});
        p.first = trigger;
        p.second = other;
        continue;
      }
      if (distance > kTouchDistance) continue;
      // Lower serial first, so a pair has the same key whichever way round Bullet holds it;
      // otherwise a swap would look like an exit and an enter.
      const bool flip = c0->serial > c1->serial;
      ColliderState* a = flip ? c1 : c0;
      ColliderState* b = flip ? c0 : c1;
      TrackedPair& p = At(contacts, {a->serial, b->serial});
      p.first = a;
      p.second = b;
      p.impulse += pt.getAppliedImpulse();
      // The deepest point describes the pair: after one at -0.01, a point at -0.03 replaces its
      // position, normal and velocity. The impulse above is summed over the points instead.
      if (distance < p.depth) {
        p.depth = distance;
        const glm::vec3 point = 0.5f * (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB()));
        p.point = point;
        // Bullet's normal points from body1 to body0.
        const glm::vec3 n = ToGlm(pt.m_normalWorldOnB);
        // The stored normal points from b to a. When the pair was flipped, a is Bullet's body1, so
        // the sign turns.
        p.normal = flip ? -n : n;
        // The solver has already changed the live velocities by now, so the ones saved before it
        // give the speed of the impact. A static collider counts as at rest.
        const glm::vec3 va = a->body ? a->body->PreSolvePointVelocity(point) : glm::vec3(0.0f);
        const glm::vec3 vb = b->body ? b->body->PreSolvePointVelocity(point) : glm::vec3(0.0f);
        p.relativeVelocity = va - vb;
      }
    }
  }
  // The comparison needs the old tables, so the swap comes after it. The swap also hands their
  // storage to the next scan.
  EmitDifferences(w.triggerPairs, triggers, true, w);
  EmitDifferences(w.contactPairs, contacts, false, w);
  w.triggerPairs.swap(triggers);
  w.contactPairs.swap(contacts);
}

// --- Wheels ---

void SprungMasses(const BodyState& b, const std::vector<PhysicsWheel*>& wheels, float gravity,
                  std::vector<float>& out) {
  // The results add up to the body's mass, except that without wheels or downward gravity they
  // stay zero.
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
    // With wheels at z = 0 and z = 2 and the centre of mass at z = 1.5, t is 0.75 and the second
    // wheel carries three quarters. A centre beyond a wheel loads that wheel fully, and two
    // coinciding wheels share equally.
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(b.com - p0, d) / len2, 0.0f, 1.0f) : 0.5f;
    out[0] = m * (1.0f - t);
    out[1] = m * t;
    return;
  }
  // Least-norm split meeting total mass and both horizontal moments:
  // minimise |ms|² subject to A·ms = M·(1, x_c, z_c), A rows (1, x_i, z_i).
  glm::mat3 aat(0.0f);
  for (PhysicsWheel* wh : wheels) {
    const glm::vec3 row(1.0f, wh->LocalPosition().x, wh->LocalPosition().z);
    aat += glm::outerProduct(row, row);
  }
  // Wheels in one line would make the matrix singular; a little on the diagonal keeps it
  // invertible.
  aat += glm::mat3(1e-6f);
  const glm::vec3 rhs = m * glm::vec3(1.0f, b.com.x, b.com.z);
  // The least-norm solution is Aᵀ times this vector, so a wheel's share is the dot product of its
  // row with lambda.
  const glm::vec3 lambda = glm::inverse(aat) * rhs;
  float sum = 0.0f;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const glm::vec3 row(1.0f, wheels[i]->LocalPosition().x, wheels[i]->LocalPosition().z);
    // A wheel cannot pull the body down, so a negative share becomes zero.
    out[i] = std::max(0.0f, glm::dot(row, lambda));
    sum += out[i];
  }
  // Scaling restores the total after the clamp: 600, 500 and -100 for 1000 kg become 600, 500 and
  // 0, then about 545, 455 and 0. If nothing is left, the mass is split evenly.
  for (float& v : out) v = sum > 0.0f ? v * m / sum : m / static_cast<float>(wheels.size());
}

// --- Queries ---

namespace {

bool ColliderPasses(const ColliderState& c, const QueryFilter& f) {
  if (!c.enabled) return false;
  if (c.trigger && !f.includeTriggers) return false;
  // Layer 3 needs bit 3: a mask of 8 shifted right by 3 leaves 1. The layer has to stay within
  // 0..31 for the shift to be defined.
  if (((f.layerMask >> c.layer) & 1u) == 0) return false;
  if (&c == f.ignoreCollider) return false;
  // Without the null test, a filter with no body to ignore would reject the static colliders,
  // whose body is null as well.
  if (f.ignoreBody != nullptr && c.body == f.ignoreBody) return false;
  return true;
}

// Bullet's ray and convex casts run GJK against the whole shape; against a box much
// larger than the query, far from the box's centre (a long ground slab), they miss or
// return flipped normals. Standalone boxes are therefore cast against the piece of the
// box around the query instead (same faces, same margin), which keeps GJK well scaled.
const ColliderState* StandaloneBox(const btCollisionObject* object) {
  if (object->getUserIndex() != kOwnerCollider) return nullptr;
  const auto* c = static_cast<const ColliderState*>(object->getUserPointer());
  return std::holds_alternative<ColliderBox>(c->shapeDesc) ? c : nullptr;
}

// A coarse test per Bullet object. A body passes as a whole here, and its children are checked one
// by one when a hit is reported.
bool ObjectPasses(const btCollisionObject* object, const QueryFilter& f) {
  if (StandaloneBox(object) != nullptr) return false;  // cast by CastClippedBoxes
  if (object->getUserIndex() == kOwnerBody) {
    return static_cast<const BodyState*>(object->getUserPointer()) != f.ignoreBody;
  }
  if (object->getUserIndex() == kOwnerCollider) {
    return ColliderPasses(*static_cast<const ColliderState*>(object->getUserPointer()), f);
  }
  return false;
}

ColliderState* ColliderOfHit(const btCollisionObject* object,
                             const btCollisionWorld::LocalShapeInfo* info) {
  if (object->getUserIndex() == kOwnerBody && info != nullptr && info->m_shapePart != -1) {
    // A triangle of a mesh child: the compound index was overwritten by the triangle's.
    const auto* b = static_cast<const BodyState*>(object->getUserPointer());
    for (ColliderState* c : b->children) {
      if (c->IsMesh()) return c;
    }
  }
  return ResolveCollider(object, info != nullptr ? info->m_triangleIndex : -1);
}

// The hit of a cast at `fraction` of from→to, with the world normal and contact point.
RaycastHit MakeHit(const ColliderState& c, const btVector3& worldNormal, glm::vec3 point, glm::vec3 from,
                   glm::vec3 to, btScalar fraction) {
  RaycastHit h;
  h.collider = c.self;
  h.normal = glm::normalize(ToGlm(worldNormal));
  h.point = point;
  // A fraction of 0.25 on a cast 10 long is a distance of 2.5.
  h.distance = glm::length(to - from) * fraction;
  h.isTrigger = c.trigger;
  return h;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const QueryFilter& f, glm::vec3 a, glm::vec3 b) : filter(f), from(a), to(b) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ObjectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = ColliderOfHit(r.m_collisionObject, r.m_localShapeInfo);
    if (c == nullptr || !ColliderPasses(*c, filter) || r.m_hitFraction > m_closestHitFraction) {
      // Returning the unchanged fraction lets the cast go on as if the refused hit were not there,
      // so a filtered collider does not hide what lies behind it.
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // Hits can come with a normal in the object's frame, which has to be turned into the world.
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit = MakeHit(*c, n, from + (to - from) * r.m_hitFraction, from, to, r.m_hitFraction);
    return r.m_hitFraction;
  }

  const QueryFilter& filter;
  glm::vec3 from;
  glm::vec3 to;
  std::optional<RaycastHit> hit;
};

// Filters and keeps the nearest hit as RayCallback does, but takes the contact point from Bullet:
// the centre of the swept shape at the hit fraction is not where it touches.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const QueryFilter& f, glm::vec3 a, glm::vec3 b) : filter(f), from(a), to(b) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ObjectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderState* c = ColliderOfHit(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (c == nullptr || !ColliderPasses(*c, filter) || r.m_hitFraction > m_closestHitFraction) {
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    const btVector3 n =
        normalInWorldSpace ? r.m_hitNormalLocal
                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Sweeps report their contact point in world space.
    hit = MakeHit(*c, n, ToGlm(r.m_hitPointLocal), from, to, r.m_hitFraction);
    return r.m_hitFraction;
  }

  const QueryFilter& filter;
  glm::vec3 from;
  glm::vec3 to;
  std::optional<RaycastHit> hit;
};

// Calls cast(object, piece, pieceTransform) for every standalone box whose broadphase
// bounds meet [lo, hi] (the query's swept bounds), with the part of the box that lies
// within `reach` of those bounds.
template <class Cast>
void CastClippedBoxes(const WorldState& w, glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter, Cast cast) {
  struct Collect : btBroadphaseAabbCallback {
    std::vector<const ColliderState*> found;
    const QueryFilter* filter = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const ColliderState* c = StandaloneBox(object);
      if (c != nullptr && ColliderPasses(*c, *filter)) found.push_back(c);
      // True asks the broadphase to go on with the remaining objects.
      return true;
    }
  } collect;
  WorldState& state = const_cast<WorldState&>(w);
  collect.found.swap(state.castBoxes);  // the last cast's storage (a nested cast makes its own)
  collect.found.clear();
  collect.filter = &filter;
  const btVector3 margin(0.01f, 0.01f, 0.01f);
  const_cast<btDbvtBroadphase&>(w.broadphase).aabbTest(ToBt(lo) - margin, ToBt(hi) + margin, collect);
  // Cut faces stay this far outside the query's bounds, so no cast can touch them.
  const glm::vec3 reach = glm::vec3(0.5f) + 0.5f * (hi - lo);
  for (const ColliderState* c : collect.found) {
    const glm::vec3 half = std::get<ColliderBox>(c->shapeDesc).halfExtents;
    const btTransform& pose = c->object->getWorldTransform();
    const btTransform inv = pose.inverse();
    glm::vec3 localLo(1e30f), localHi(-1e30f);
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
      // The query's bounds are axis-aligned in the world but not in a turned box, so all eight
      // corners are brought into the box's frame and bounded again.
      const glm::vec3 local = ToGlm(inv * ToBt(p));
      localLo = glm::min(localLo, local);
      localHi = glm::max(localHi, local);
    }
    // For a ray from x = 0 to 10, reach is 5.5 along x, so an unrotated slab centred at 0 with a
    // half extent of 500 is cut to -5.5..15.5. A box smaller than that keeps its own faces.
    const glm::vec3 a = glm::max(localLo - reach, -half);
    const glm::vec3 b = glm::min(localHi + reach, half);
    // Broadphase bounds are looser than the box itself, so a candidate may have no part near the
    // query.
    if (a.x >= b.x || a.y >= b.y || a.z >= b.z) continue;
    btBoxShape piece(ToBt(0.5f * (b - a)));
    piece.setMargin(c->shape->getMargin());
    // The piece is centred between its cut faces in the box's frame and shares the box's rotation.
    const btTransform piecePose = pose * btTransform(btQuaternion::getIdentity(), ToBt(0.5f * (a + b)));
    cast(*c->object, piece, piecePose);
  }
  collect.found.clear();
  // Hands the storage back for the next cast.
  state.castBoxes.swap(collect.found);
}

}  // namespace

namespace {

// Tells the world's observer of a cast for as long as it lives.
struct CastScope : WorkScope {
  explicit CastScope(const WorldState& w) : WorkScope(w.observer, Work::BulletCast) {}
};

}  // namespace

std::optional<RaycastHit> RayQuery(const WorldState& w, glm::vec3 from, glm::vec3 to,
                                   const QueryFilter& filter) {
  // A cast without length has no direction to search.
  if (glm::dot(to - from, to - from) <= 0.0f) return std::nullopt;
  AddPendingStatics(const_cast<WorldState&>(w));  // a collider switched on is hit at once
  // Opened after the flush, so adding static colliders is reported under its own kind of work and
  // not as part of the cast.
  const CastScope timed(w);
  RayCallback cb(filter, from, to);
  // Picks the GJK convex cast for rays against convex shapes. The flag sits on the callback, so
  // the clipped boxes below are cast the same way.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  w.world.rayTest(ToBt(from), ToBt(to), cb);
  const btTransform fromT(btQuaternion::getIdentity(), ToBt(from));
  const btTransform toT(btQuaternion::getIdentity(), ToBt(to));
  CastClippedBoxes(w, glm::min(from, to), glm::max(from, to), filter,
                   [&](const btCollisionObject& object, const btBoxShape& piece, const btTransform& pose) {
                     // The real object goes in with the smaller shape, so its user pointer still
                     // leads to the collider. Sharing cb with the cast above leaves the nearest
                     // hit of both passes.
                     btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(&object), &piece,
                                                     pose, cb);
                   });
  return cb.hit;
}

std::optional<RaycastHit> SweepQuery(const WorldState& w, const btConvexShape& shape, glm::vec3 from,
                                     glm::vec3 to, const QueryFilter& filter) {
  if (glm::dot(to - from, to - from) <= 0.0f) return std::nullopt;
  AddPendingStatics(const_cast<WorldState&>(w));
  const CastScope timed(w);
  SweepCallback cb(filter, from, to);
  const btTransform fromT(btQuaternion::getIdentity(), ToBt(from));
  const btTransform toT(btQuaternion::getIdentity(), ToBt(to));
  w.world.convexSweepTest(&shape, fromT, toT, cb);
  btVector3 shapeLo, shapeHi;
  // Bounds of the shape at the origin, added to the path's own: a sphere of radius 0.5 moving from
  // x = 0 to 4 covers -0.5 to 4.5. The identity rotation matches the sweep, which does not turn
  // the shape.
  shape.getAabb(btTransform::getIdentity(), shapeLo, shapeHi);
  CastClippedBoxes(w, glm::min(from, to) + ToGlm(shapeLo), glm::max(from, to) + ToGlm(shapeHi), filter,
                   [&](const btCollisionObject& object, const btBoxShape& piece, const btTransform& pose) {
                     btCollisionWorld::objectQuerySingle(&shape, fromT, toT, const_cast<btCollisionObject*>(&object),
                                                         &piece, pose, cb, 0.0f);
                   });
  return cb.hit;
}

}  // namespace engine::detail
