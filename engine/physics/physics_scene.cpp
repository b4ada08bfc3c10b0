#include "engine/physics/physics_scene.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

bool SamePose(const glm::vec3& p, const glm::quat& q, const glm::vec3& p2, const glm::quat& q2) {
  return p == p2 && q == q2;
}

// Calls `f` on every active component of the collider's object and, when its body sits
// on another object, of the body's object, over a snapshot (Object::ForEachActive): the
// handlers may add components (they wait for the next event); nothing is freed
// meanwhile (busy scope).
template <class F>
void ForEachReceiver(ColliderComponent& self, F&& f) {
  WorkScope scope(self.world().workObserver(), Work::Component);
  self.object().ForEachActive<Component>(f);
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != &self.object())
    rb->object().ForEachActive<Component>(f);
}

// A collider whose object is on its way out sends and receives nothing more.
bool Live(const ColliderComponent& c) { return !c.object().destroying(); }

void SendTrigger(ColliderComponent& self, ColliderComponent& other, bool enter) {
  ForEachReceiver(self, [&](Component& c) {
    if (enter) c.OnTriggerEnter(other);
    else c.OnTriggerExit(other);
  });
}

void SendCollision(ColliderComponent& self, const Collision& c) {
  ForEachReceiver(self, [&](Component& comp) { comp.OnCollision(c); });
}

}  // namespace

PhysicsScene::PhysicsScene(World& world)
    : world_(world),
      physics_(std::make_unique<PhysicsWorld>()),
      service_(world.Provide<PhysicsScene>(this)),
      stepHook_(world.AddHook(Phase::PhysicsStep, HookOrder::PhysicsWorld, [this](double dt) { Step(dt); })) {}

PhysicsScene::~PhysicsScene() {
  // Withdraw first: components that leave later find no scene and keep inert handles.
  service_.reset();
  stepHook_.reset();
}

PhysicsScene* PhysicsOf(World& world) { return world.service<PhysicsScene>(); }

void PhysicsScene::Step(double dt) {
  SyncBeforeStep();
  physics_->Step(static_cast<float>(dt));
  SyncAfterStep();
  DeliverEvents();
}

void PhysicsScene::SyncBeforeStep() {
  for (Rigidbody* rb : bodies_) {
    PhysicsBody* body = rb->body();
    if (!body) continue;
    Node& n = rb->node();
    glm::vec3 p = n.position();
    glm::quat q = n.rotation();
    if (SamePose(p, q, rb->lastPosition_, rb->lastRotation_)) continue;
    if (body->IsKinematic()) {
      body->MovePosition(p);
      body->MoveRotation(q);
    } else {
      body->SetPosition(p);
      body->SetRotation(q);
    }
    rb->lastPosition_ = p;
    rb->lastRotation_ = q;
  }
  syncing_.swap(movedStatics_);
  for (ColliderComponent* c : syncing_) {
    c->moved_ = false;
    Node& n = c->node();
    // Reading the placement makes the node clean, so its next change is heard again.
    glm::vec3 p = n.position();
    glm::quat q = n.rotation();
    if (!c->collider() || SamePose(p, q, c->lastPosition_, c->lastRotation_)) continue;
    c->collider()->SetLocalPose(n.TransformPoint(c->center), q);
    c->lastPosition_ = p;
    c->lastRotation_ = q;
  }
  syncing_.clear();
}

void PhysicsScene::SyncAfterStep() {
  for (Rigidbody* rb : bodies_) {
    PhysicsBody* body = rb->body();
    if (!body || body->IsKinematic() || !rb->object().activeInHierarchy()) continue;
    Node& n = rb->node();
    n.SetPosition(body->Position());
    n.SetRotation(body->Rotation());
    rb->lastPosition_ = n.position();
    rb->lastRotation_ = n.rotation();
  }
}

void PhysicsScene::DeliverEvents() {
  World::BusyScope busy(world_);  // also when a test steps the scene outside a frame
  for (const TriggerEvent& e : physics_->TakeTriggerEvents()) {
    auto* trigger = static_cast<ColliderComponent*>(e.trigger ? e.trigger->userData : nullptr);
    auto* other = static_cast<ColliderComponent*>(e.other ? e.other->userData : nullptr);
    if (!trigger || !other || !Live(*trigger) || !Live(*other)) continue;
    bool enter = e.phase == ContactPhase::Enter;
    SendTrigger(*trigger, *other, enter);
    SendTrigger(*other, *trigger, enter);
  }
  for (const CollisionEvent& e : physics_->TakeCollisionEvents()) {
    auto* a = static_cast<ColliderComponent*>(e.a ? e.a->userData : nullptr);
    auto* b = static_cast<ColliderComponent*>(e.b ? e.b->userData : nullptr);
    if (!a || !b || !Live(*a) || !Live(*b)) continue;
    bool enter = e.phase == ContactPhase::Enter;
    SendCollision(*a, {b, e.point, e.normal, e.relativeVelocity, e.impulse, enter});
    SendCollision(*b, {a, e.point, -e.normal, -e.relativeVelocity, e.impulse, enter});
  }
}

}  // namespace engine
