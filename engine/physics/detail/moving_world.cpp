#include "engine/physics/detail/world_state.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/detail/mass_properties.h"

// The dynamics world that steps only what moves (the statics never enter its passes).
namespace engine::detail {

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
        o->setIslandTag(getUnionFind().find(index));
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
  void* mem = btAlignedAlloc(sizeof(MovingOnlyIslands), 16);
  m_islandManager = new (mem) MovingOnlyIslands(*this);
}

int MovingOnlyWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
  inStep_ = true;
  moversFresh_ = false;
  const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
  inStep_ = moversFresh_ = false;
  return steps;
}

const btAlignedObjectArray<btCollisionObject*>& MovingOnlyWorld::Movers() {
  if (moversFresh_) return movers_;
  moversFresh_ = inStep_;
  movers_.resize(0);
  for (BodyState* b : state_.bodies) {
    if (b->inWorld) movers_.push_back(b->rb.get());
    for (ColliderState* c : b->colliders)
      if (c->objectInWorld && c->object) movers_.push_back(c->object.get());
  }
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
    btRigidBody* body = btRigidBody::upcast(movers[i]);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

}  // namespace engine::detail
