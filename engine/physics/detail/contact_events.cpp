/*
 * Turns Bullet's contact manifolds into enter and exit events. ScanContacts gathers the touching
 * pairs into two scratch tables, one for triggers and one for solid contacts, compares each with
 * the table kept from the previous scan, queues the differences and then swaps the tables. Lookups
 * are binary searches, so the tables must stay sorted by key. They hold raw collider pointers, so
 * ForgetCollider has to run before a collider's state is freed.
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

// Trigger and collision events: the contact pairs of a step against the last step's.
namespace engine::detail {

// Contact points closer than this count as touching for collision events; trigger
// overlaps need actual penetration.
constexpr float kTouchDistance = 0.005f;

// --- Events ---

void ForgetCollider(WorldState& w, ColliderState& c) {
  // Dropping the pair from the previous scan's tables also means that no exit event follows for
  // this collider.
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
  if (it == table.end() || it->first != key) it = table.insert(it, {key, TrackedPair{}});
  return it->second;
}

// Exit pairs come from the old table and enter pairs from the new one; a pair found in both yields
// nothing. Exits are queued first.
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
      // An exit keeps the point and normal of the last scan that saw the pair, but leaves velocity
      // and impulse at their defaults.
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

void ScanContacts(WorldState& w) {
  PairTable& triggers = w.scannedTriggers;
  PairTable& contacts = w.scannedContacts;
  triggers.clear();
  contacts.clear();
  const int manifolds = w.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    // Bullet can keep a manifold while the bounds overlap, even when it holds no points.
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Resolved for each point, since a body's children share one Bullet object and only the
      // index tells them apart.
      ColliderState* c0 = ResolveCollider(o0, pt.m_index0);
      ColliderState* c1 = ResolveCollider(o1, pt.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
      if (c0->body != nullptr && c0->body == c1->body) continue;
      const float distance = pt.getDistance();
      if (c0->trigger || c1->trigger) {
        if (c0->trigger && c1->trigger) continue;
        if (distance > 0.0f) continue;
        ColliderState* trigger = c0->trigger ? c0 : c1;
        ColliderState* other = c0->trigger ? c1 : c0;
        // The trigger's serial comes first whichever side Bullet put it on, so the event's trigger
        // and other fields are filled correctly.
        TrackedPair& p = At(triggers, {trigger->serial, other->serial});
        p.first = trigger;
        p.second = other;
        continue;
      }
      if (distance > kTouchDistance) continue;
      // Ordering by serial gives a pair one key however Bullet lists it: serials 7 and 3 become
      // key (3, 7) with flip set.
      const bool flip = c0->serial > c1->serial;
      ColliderState* a = flip ? c1 : c0;
      ColliderState* b = flip ? c0 : c1;
      TrackedPair& p = At(contacts, {a->serial, b->serial});
      p.first = a;
      p.second = b;
      // Impulses add up over all touching points of the pair, while point, normal and velocity
      // come from the deepest one alone.
      p.impulse += pt.getAppliedImpulse();
      // Smaller means deeper: of the distances -0.01 and -0.03, the second is kept.
      if (distance < p.depth) {
        p.depth = distance;
        const glm::vec3 point = 0.5f * (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB()));
        p.point = point;
        // Bullet's normal points from body1 to body0.
        const glm::vec3 n = ToGlm(pt.m_normalWorldOnB);
        // After the flip the normal points from b towards a, matching the order in the event.
        p.normal = flip ? -n : n;
        const glm::vec3 va = a->body ? a->body->PreSolvePointVelocity(point) : glm::vec3(0.0f);
        const glm::vec3 vb = b->body ? b->body->PreSolvePointVelocity(point) : glm::vec3(0.0f);
        p.relativeVelocity = va - vb;
      }
    }
  }
  EmitDifferences(w.triggerPairs, triggers, true, w);
  EmitDifferences(w.contactPairs, contacts, false, w);
  // The swap makes this scan the next one's reference and hands the old storage back for reuse.
  w.triggerPairs.swap(triggers);
  w.contactPairs.swap(contacts);
}

}  // namespace engine::detail
