/*
 * Ties scene objects to the physics world. Components create their bodies, colliders and wheels in
 * OnCreate, and PhysicsScene keeps raw pointers to rigid bodies and to colliders without one,
 * which take themselves off those lists in OnDestroy. Around each step the scene copies poses both
 * ways, using the last pose stored in each component to tell a move by game code from one the
 * simulation made. Events and cast hits find their way back to components through the collider's
 * userData.
 */
#include "engine/physics/physics_components.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

// Compares exactly, without a tolerance, so even the smallest move by game code counts. That works
// because the stored pose is read from the node itself.
bool SamePose(const glm::vec3& p, const glm::quat& q, const glm::vec3& p2, const glm::quat& q2) {
  return p == p2 && q == q2;
}

// The nearest Rigidbody on this object or above it.
Rigidbody* FindBody(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (auto* rb = p->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

// Takes the lengths of the matrix's first three columns, so the scale of all parents is included
// and the result is never negative: a scale of -2 gives 2.
glm::vec3 LossyScale(const Node& n) {
  glm::mat4 m = n.localToWorld();
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

void SendTrigger(ColliderComponent& self, ColliderComponent& other, bool enter) {
  auto deliver = [&](Object& target) {
    for (auto& c : target.components())
      if (c->isActiveAndEnabled()) {
        if (enter) c->OnTriggerEnter(other);
        else c->OnTriggerExit(other);
      }
  };
  deliver(self.object());
  // The body's object is told as well, but only if it is a different one; otherwise its components
  // would get the same event twice.
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != &self.object()) deliver(rb->object());
}

void SendCollision(ColliderComponent& self, const Collision& c) {
  auto deliver = [&](Object& target) {
    for (auto& comp : target.components())
      if (comp->isActiveAndEnabled()) comp->OnCollision(c);
  };
  deliver(self.object());
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != &self.object()) deliver(rb->object());
}

}  // namespace

// --- PhysicsScene ------------------------------------------------------------------

PhysicsScene::PhysicsScene(World& world) : world_(world), physics_(std::make_unique<PhysicsWorld>()) {
  world_.SetService<PhysicsScene>(this);
  world_.AddHook(Phase::PhysicsStep, [this](double dt) { Step(dt); });
}

PhysicsScene::~PhysicsScene() = default;

PhysicsScene* PhysicsOf(World& world) { return world.service<PhysicsScene>(); }

// The order matters: moves by game code must reach the bodies before they are simulated, and
// events go out last so that handlers see nodes already at their new poses.
void PhysicsScene::Step(double dt) {
  SyncBeforeStep();
  physics_->Step(static_cast<float>(dt));
  SyncAfterStep();
  DeliverEvents();
}

void PhysicsScene::SyncBeforeStep() {
  for (Rigidbody* rb : bodies_) {
    RigidBody* body = rb->body();
    if (!body) continue;
    Node& n = rb->node();
    glm::vec3 p = n.position();
    glm::quat q = n.rotation();
    if (SamePose(p, q, rb->lastPosition_, rb->lastRotation_)) continue;
    // A kinematic body is moved in a way the step sees as velocity, so it pushes what it meets. A
    // dynamic one is teleported and gains no speed from the move.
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
  for (ColliderComponent* c : statics_) {
    if (!c->collider()) continue;
    Node& n = c->node();
    glm::vec3 p = n.position();
    glm::quat q = n.rotation();
    if (SamePose(p, q, c->lastPosition_, c->lastRotation_)) continue;
    // Without a body the collider's local pose is its world pose, so the centre offset goes
    // through the node's full transform.
    c->collider()->SetLocalPose(n.TransformPoint(c->center), q);
    c->lastPosition_ = p;
    c->lastRotation_ = q;
  }
}

void PhysicsScene::SyncAfterStep() {
  for (Rigidbody* rb : bodies_) {
    RigidBody* body = rb->body();
    // Kinematic bodies follow their node, not the other way round, and hidden objects keep the
    // place game code gave them.
    if (!body || body->IsKinematic() || !rb->object().activeInHierarchy()) continue;
    Node& n = rb->node();
    n.SetPosition(body->Position());
    n.SetRotation(body->Rotation());
    // Read back from the node rather than the body, since passing through a parent's transform can
    // round the values. Storing the body's pose could make the next sync take that rounding for a
    // move.
    rb->lastPosition_ = n.position();
    rb->lastRotation_ = n.rotation();
  }
}

void PhysicsScene::DeliverEvents() {
  for (const TriggerEvent& e : physics_->TakeTriggerEvents()) {
    auto* trigger = static_cast<ColliderComponent*>(e.trigger ? e.trigger->userData : nullptr);
    auto* other = static_cast<ColliderComponent*>(e.other ? e.other->userData : nullptr);
    // Colliders that no component stands behind have no userData, and their events are dropped.
    if (!trigger || !other) continue;
    bool enter = e.phase == ContactPhase::Enter;
    SendTrigger(*trigger, *other, enter);
    SendTrigger(*other, *trigger, enter);
  }
  for (const CollisionEvent& e : physics_->TakeCollisionEvents()) {
    auto* a = static_cast<ColliderComponent*>(e.a ? e.a->userData : nullptr);
    auto* b = static_cast<ColliderComponent*>(e.b ? e.b->userData : nullptr);
    if (!a || !b) continue;
    bool enter = e.phase == ContactPhase::Enter;
    SendCollision(*a, {b, e.point, e.normal, e.relativeVelocity, e.impulse, enter});
    // The second object sees the contact mirrored: a normal of (0, 1, 0) for a becomes (0, -1, 0)
    // for b, so it points towards the receiver each time. The impulse is a plain amount and stays
    // as it is.
    SendCollision(*b, {a, e.point, -e.normal, -e.relativeVelocity, e.impulse, enter});
  }
}

namespace {
// Keeps a miss as a miss. A hit on a collider without userData is still returned, with a null
// component, so callers must check it.
std::optional<PhysicsHit> WithComponent(const std::optional<RaycastHit>& hit) {
  if (!hit) return std::nullopt;
  return PhysicsHit{*hit, static_cast<ColliderComponent*>(hit->collider ? hit->collider->userData : nullptr)};
}
}  // namespace

std::optional<PhysicsHit> PhysicsScene::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask, bool includeTriggers) const {
  return WithComponent(physics_->Raycast(origin, direction, maxDistance, layerMask, includeTriggers));
}

std::optional<PhysicsHit> PhysicsScene::Linecast(glm::vec3 from, glm::vec3 to, std::uint32_t layerMask) const {
  return WithComponent(physics_->Linecast(from, to, layerMask));
}

// --- Rigidbody ------------------------------------------------------------------------

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;
// Defined here because the header only forward-declares Collider and PhysicsWheel, and unique_ptr
// needs the full type to delete them.
ColliderComponent::ColliderComponent() = default;
ColliderComponent::~ColliderComponent() = default;
WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() = default;

void Rigidbody::OnCreate() {
  // A collider or wheel may already have called this to get its body early, so a second call must
  // do nothing.
  if (body_) return;
  PhysicsScene* scene = PhysicsOf(world());
  if (!scene) {
    log::Error("no physics in this world: " + object().Path() + " gets no rigid body");
    return;
  }
  RigidBodyDesc desc;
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
  // Starting from the node's own pose keeps the first sync from seeing a move.
  lastPosition_ = desc.position;
  lastRotation_ = desc.rotation;
  scene->bodies_.push_back(this);
}

void Rigidbody::OnEnable() {
  // Acts only after OnDisable has held the body, so the first enable after creation changes
  // nothing.
  if (!body_ || !held_) return;
  held_ = false;
  // Goes back to the component's isKinematic field, then takes the node's pose, as the object may
  // have been moved while hidden.
  body_->SetKinematic(isKinematic);
  Teleport(node().position(), node().rotation());
}

void Rigidbody::OnDisable() {
  // A body that is already kinematic needs no holding, and leaving held_ false means OnEnable will
  // not touch it either.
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
  // A quaternion that is not of unit length would also scale the centre offset below and shift the
  // body.
  const glm::quat q = glm::normalize(rotation);
  glm::vec3 position = node().position();
  if (body_) {
    // Solves centre = position + q * localCentre for the position. For a body at the origin with
    // local centre (0, 1, 0), a 90° turn about x sends that offset to (0, 0, 1), so the position
    // becomes (0, 1, -1) and the centre stays at (0, 1, 0). The centre must be read before the
    // body is moved.
    position = body_->WorldCenterOfMass() - q * body_->CenterOfMass();
    body_->MovePosition(position);
    body_->MoveRotation(q);
  }
  node().SetPosition(position);
  node().SetRotation(q);
  lastPosition_ = node().position();
  lastRotation_ = node().rotation();
}

// --- colliders ---------------------------------------------------------------------------

const std::string& ColliderComponent::tag() const { return object().tag; }

void ColliderComponent::OnCreate() {
  if (collider_) return;
  PhysicsScene* scene = PhysicsOf(world());
  if (!scene) {
    log::Error("no physics in this world: " + object().Path() + " gets no collider");
    return;
  }
  attached_ = FindBody(object());
  if (attached_ && !attached_->body()) attached_->OnCreate();  // a body added after its collider
  ColliderDesc desc;
  desc.shape = Shape();
  desc.tag = object().tag;
  desc.layer = object().layer;
  desc.isTrigger = isTrigger;
  desc.enabled = false;  // OnEnable switches it on
  if (attached_ && attached_->body()) {
    Node& bodyNode = attached_->node();
    // Goes from the object's frame to the world and from there into the body's frame, so any
    // number of nodes may lie between the two.
    desc.localPosition = bodyNode.InverseTransformPoint(node().TransformPoint(center));
    desc.localRotation = glm::inverse(bodyNode.rotation()) * node().rotation();
  } else {
    // A Rigidbody that could not get a body counts as none, and the collider becomes static with a
    // world pose.
    attached_ = nullptr;
    desc.localPosition = node().TransformPoint(center);
    desc.localRotation = node().rotation();
  }
  collider_ = scene->physics().CreateCollider(desc, attached_ ? attached_->body() : nullptr);
  if (!collider_) {
    log::Error("collider of " + object().Path() + " has a bad shape and was left out");
    return;
  }
  collider_->userData = this;
  lastPosition_ = node().position();
  lastRotation_ = node().rotation();
  // Only static colliders are listed for syncing; the others are carried by their body.
  if (!attached_) scene->statics_.push_back(this);
}

void ColliderComponent::OnEnable() {
  if (collider_) collider_->SetEnabled(true);
}

void ColliderComponent::OnDisable() {
  if (collider_) collider_->SetEnabled(false);
}

void ColliderComponent::OnDestroy() {
  if (PhysicsScene* scene = PhysicsOf(world())) {
    auto& v = scene->statics_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  collider_.reset();
}

// Updates an attached collider's pose in its body, which the per-step sync does not do. A static
// one is left to that sync. The shape is not built again, so it keeps the size and scale from
// creation.
void ColliderComponent::Refresh() {
  if (!collider_) return;
  collider_->SetTag(object().tag);
  collider_->SetLayer(object().layer);
  collider_->SetTrigger(isTrigger);
  if (attached_) {
    Node& bodyNode = attached_->node();
    collider_->SetLocalPose(bodyNode.InverseTransformPoint(node().TransformPoint(center)),
                            glm::inverse(bodyNode.rotation()) * node().rotation());
  }
}

// The shape takes half extents: size 2 at scale 3 gives 3.
ColliderShape BoxCollider::Shape() const { return ColliderBox{0.5f * size * LossyScale(node())}; }

ColliderShape SphereCollider::Shape() const {
  glm::vec3 s = LossyScale(node());
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 4) becomes 2.
  return ColliderSphere{radius * std::max({s.x, s.y, s.z})};
}

ColliderShape CapsuleCollider::Shape() const {
  glm::vec3 s = LossyScale(node());
  float k = std::max({s.x, s.y, s.z});
  // The height is never less than the diameter. Radius 0.5 and height 0.6 at scale 2 give radius 1
  // and a height of max(1.2, 2) = 2.
  return ColliderCapsule{radius * k, std::max(height * k, 2.0f * radius * k), direction};
}

ColliderShape MeshCollider::Shape() const {
  glm::vec3 s = LossyScale(node());
  std::vector<glm::vec3> scaled;
  scaled.reserve(vertices.size());
  for (const glm::vec3& v : vertices) scaled.push_back(v * s);
  // A hull is made from the points alone, so the indices matter only for the triangle mesh.
  if (convex) return ColliderConvexHull{std::move(scaled)};
  return ColliderMesh{std::move(scaled), indices};
}

// --- WheelCollider --------------------------------------------------------------------------

void WheelCollider::OnCreate() {
  PhysicsScene* scene = PhysicsOf(world());
  attached_ = FindBody(object());
  // The body may not have been created yet if its component comes later, and the wheel cannot
  // exist without it.
  if (attached_ && !attached_->body()) attached_->OnCreate();
  if (!scene || !attached_ || !attached_->body()) {
    log::Error("wheel " + object().Path() + " has no rigid body above it and does nothing");
    return;
  }
  wheel_ = scene->physics().CreateWheel(*attached_->body(),
                                        attached_->node().InverseTransformPoint(node().position()));
  // Starts switched off, so that OnEnable decides when the wheel begins to act, as with colliders.
  wheel_->SetEnabled(false);
}

void WheelCollider::SyncPlacement() {
  // Only the position is passed on; turning this object does not affect the wheel here.
  if (wheel_ && attached_) wheel_->SetLocalPosition(attached_->node().InverseTransformPoint(node().position()));
}

void WheelCollider::OnEnable() {
  if (wheel_) wheel_->SetEnabled(true);
}

void WheelCollider::OnDisable() {
  if (wheel_) wheel_->SetEnabled(false);
}

void WheelCollider::OnDestroy() { wheel_.reset(); }

}  // namespace engine
