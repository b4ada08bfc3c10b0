#include "engine/physics/detail/world_state.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/detail/mass_properties.h"

// Ray and sweep queries against the world, the clipped static boxes included.
namespace engine::detail {

// --- Queries ---

namespace {

bool ColliderPasses(const ColliderState& c, const QueryFilter& f) {
  if (!c.enabled) return false;
  if (c.trigger && !f.includeTriggers) return false;
  if (((f.layerMask >> c.layer) & 1u) == 0) return false;
  if (&c == f.ignoreCollider) return false;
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
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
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
      const glm::vec3 local = ToGlm(inv * ToBt(p));
      localLo = glm::min(localLo, local);
      localHi = glm::max(localHi, local);
    }
    const glm::vec3 a = glm::max(localLo - reach, -half);
    const glm::vec3 b = glm::min(localHi + reach, half);
    if (a.x >= b.x || a.y >= b.y || a.z >= b.z) continue;
    btBoxShape piece(ToBt(0.5f * (b - a)));
    piece.setMargin(c->shape->getMargin());
    const btTransform piecePose = pose * btTransform(btQuaternion::getIdentity(), ToBt(0.5f * (a + b)));
    cast(*c->object, piece, piecePose);
  }
  collect.found.clear();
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
  if (glm::dot(to - from, to - from) <= 0.0f) return std::nullopt;
  AddPendingStatics(const_cast<WorldState&>(w));  // a collider switched on is hit at once
  const CastScope timed(w);
  RayCallback cb(filter, from, to);
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  w.world.rayTest(ToBt(from), ToBt(to), cb);
  const btTransform fromT(btQuaternion::getIdentity(), ToBt(from));
  const btTransform toT(btQuaternion::getIdentity(), ToBt(to));
  CastClippedBoxes(w, glm::min(from, to), glm::max(from, to), filter,
                   [&](const btCollisionObject& object, const btBoxShape& piece, const btTransform& pose) {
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
  shape.getAabb(btTransform::getIdentity(), shapeLo, shapeHi);
  CastClippedBoxes(w, glm::min(from, to) + ToGlm(shapeLo), glm::max(from, to) + ToGlm(shapeHi), filter,
                   [&](const btCollisionObject& object, const btBoxShape& piece, const btTransform& pose) {
                     btCollisionWorld::objectQuerySingle(&shape, fromT, toT, const_cast<btCollisionObject*>(&object),
                                                         &piece, pose, cb, 0.0f);
                   });
  return cb.hit;
}

}  // namespace engine::detail
