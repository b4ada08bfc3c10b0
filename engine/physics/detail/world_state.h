#pragma once
// Private to engine/physics: the Bullet-side state behind the public handles.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/physics_body.h"

namespace engine::detail {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Broadphase categories: statics meet dynamics and triggers carried by bodies; static
// triggers meet moving bodies; nothing pairs two triggers.
enum : int {
  kGroupStatic = 1 << 0,
  kGroupDynamic = 1 << 1,
  kGroupKinematic = 1 << 2,
  kGroupTrigger = 1 << 3,        // static trigger
  kGroupMovingTrigger = 1 << 4,  // trigger on a body
};
constexpr int kMaskStatic = kGroupDynamic | kGroupMovingTrigger;
constexpr int kMaskDynamic = kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupTrigger | kGroupMovingTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupMovingTrigger;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic;
constexpr int kMaskMovingTrigger = kGroupStatic | kGroupDynamic | kGroupKinematic;

// btCollisionObject::getUserIndex() tells what the user pointer is.
enum : int { kOwnerBody = 1, kOwnerCollider = 2 };

struct WorldState;
struct BodyState;

struct ColliderState {
  WorldState* world = nullptr;
  std::size_t worldIndex = 0;  // place in world->colliders (removal swaps the last one in)
  Collider* self = nullptr;
  std::uint64_t serial = 0;
  ColliderShape shapeDesc;
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::string tag;
  int layer = 0;
  bool trigger = false;
  bool enabled = true;
  BodyState* body = nullptr;
  // Own collision object: static solids and every trigger. Solid colliders of a body
  // are children of its compound instead.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  // A static collider switched on waits in world->pendingStatics until the next step or
  // query adds the waiting ones together (see AddPendingStatics).
  bool pending = false;
  std::size_t pendingIndex = 0;
  int childIndex = -1;

  bool Standalone() const { return body == nullptr || trigger; }
  bool IsMesh() const { return std::holds_alternative<ColliderMesh>(shapeDesc); }
  btTransform WorldTransform() const;
};

struct BodyState {
  WorldState* world = nullptr;
  PhysicsBody* self = nullptr;
  std::uint64_t serial = 0;
  btCompoundShape compound{true, 0};
  btEmptyShape empty;
  std::unique_ptr<btRigidBody> rb;
  bool inWorld = false;

  float mass = 1.0f;
  glm::vec3 com{0.0f};  // in use, local
  glm::vec3 customComValue{0.0f};
  bool customCom = false;
  glm::vec3 autoUnitInertia{1.0f / 6.0f};  // per kg, from the solid colliders
  glm::vec3 customInertiaValue{1.0f};
  bool customInertia = false;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float maxAngularVelocity = kDefaultMaxAngularVelocity;
  bool kinematic = false;
  bool useGravity = true;
  bool sleepingAllowed = true;
  FrozenRotation frozen{};

  glm::vec3 force{0.0f};   // accumulated for the next step, world
  glm::vec3 torque{0.0f};
  std::vector<ColliderState*> colliders;  // every attached collider
  std::vector<ColliderState*> children;   // compound children in child-index order
  std::vector<PhysicsWheel*> wheels;
  std::vector<Collider*> publicColliders;
  glm::vec3 startLinear{0.0f};  // at the start of the step, before forces
  glm::vec3 startAngular{0.0f};
  glm::vec3 preSolveLinear{0.0f};
  glm::vec3 preSolveAngular{0.0f};
  // InvInertiaWorld's last answer and what it was made from (the wheels ask for it many
  // times a step while the body does not turn).
  mutable bool invInertiaKept = false;
  mutable btMatrix3x3 invInertiaBasis;
  mutable btVector3 invInertiaDiag;
  mutable glm::mat3 invInertiaWorld{0.0f};

  glm::vec3 Inertia() const { return customInertia ? customInertiaValue : autoUnitInertia * mass; }
  glm::quat Rotation() const;
  glm::vec3 Position() const;
  glm::vec3 WorldCom() const;
  glm::vec3 LinearVelocity() const;
  glm::vec3 AngularVelocity() const;
  float InvMass() const;
  glm::mat3 InvInertiaWorld() const;  // kept while the body's basis and inertia stay
  glm::vec3 PointVelocity(glm::vec3 worldPoint) const;
  glm::vec3 PreSolvePointVelocity(glm::vec3 worldPoint) const;
  glm::vec3 StartPointVelocity(glm::vec3 worldPoint) const;
  // Removes the components about frozen local axes.
  glm::vec3 WithoutFrozen(glm::vec3 angular) const;
  // Effective mass of the body for a unit impulse along dir at worldPoint.
  float InvEffectiveMass(glm::vec3 worldPoint, glm::vec3 dir) const;
  // Changes velocities at once (dynamic bodies only).
  void ApplyImpulse(glm::vec3 impulse, glm::vec3 worldPoint);
  void SetPose(glm::vec3 position, glm::quat rotation, bool teleport);
};

// Tracked overlap or contact of two colliders (keys are creation serials).
using PairKey = std::pair<std::uint64_t, std::uint64_t>;
struct TrackedPair {
  ColliderState* first = nullptr;   // trigger (trigger pairs) or `a` (contacts)
  ColliderState* second = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  glm::vec3 relativeVelocity{0.0f};
  float impulse = 0.0f;
  float depth = 1e30f;
};
// Tracked pairs sorted by key, in a vector whose storage is kept from step to step.
using PairTable = std::vector<std::pair<PairKey, TrackedPair>>;

// Drops pairs of the same body's colliders before the narrow phase.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// Bullet's world, with the per-step passes over every collision object (bounds update,
// kinematic state, island tagging) limited to the objects that can move: static
// colliders sleep and never move by themselves, so a level of thousands of them costs
// a step no more than an empty one. The outcome is Bullet's own: the same objects are
// visited in the same order (their place in the world's array).
class MovingOnlyWorld : public btDiscreteDynamicsWorld {
public:
  MovingOnlyWorld(WorldState& state, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config);
  int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;
  void updateAabbs() override;
  void saveKinematicState(btScalar timeStep) override;
  // Every body and every collision object carried by one, by place in the world's array
  // (gathered once inside a step: no object joins or leaves the world during one).
  const btAlignedObjectArray<btCollisionObject*>& Movers();

private:
  WorldState& state_;
  btAlignedObjectArray<btCollisionObject*> movers_;
  bool inStep_ = false;
  bool moversFresh_ = false;  // movers_ is this step's
};

struct WorldState {
  WorldState();
  ~WorldState();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  MovingOnlyWorld world{*this, &dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::vector<ColliderState*> pendingStatics;  // switched on, not yet in Bullet's world
  WorkObserver* observer = nullptr;

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::uint64_t nextSerial = 1;
  std::vector<BodyState*> bodies;
  std::vector<ColliderState*> colliders;
  std::vector<PhysicsWheel*> wheels;
  PairTable triggerPairs;
  PairTable contactPairs;
  PairTable scannedTriggers, scannedContacts;  // a step's scan, before it replaces the above
  // Storage the step and the casts reuse.
  std::vector<PhysicsWheel*> activeWheels;
  std::vector<float> sprungMasses;
  std::vector<const ColliderState*> castBoxes;
  std::vector<ColliderState*> staticOrder;  // a batch of statics in the order they go in
  std::vector<TriggerEvent> triggerEvents;
  std::vector<CollisionEvent> collisionEvents;
};

struct QueryFilter {
  std::uint32_t layerMask = kAllLayers;
  bool includeTriggers = false;
  const BodyState* ignoreBody = nullptr;
  const ColliderState* ignoreCollider = nullptr;
};

// Reaches the insides of the public handles.
struct Access {
  static WorldState& Of(PhysicsWorld& w) { return *w.state_; }
  static const WorldState& Of(const PhysicsWorld& w) { return *w.state_; }
  static BodyState& Of(PhysicsBody& b) { return *b.state_; }
  static const BodyState& Of(const PhysicsBody& b) { return *b.state_; }
  static ColliderState& Of(Collider& c) { return *c.state_; }
  static const ColliderState& Of(const Collider& c) { return *c.state_; }
  static std::unique_ptr<PhysicsBody> MakeBody(std::unique_ptr<BodyState> s) {
    return std::unique_ptr<PhysicsBody>(new PhysicsBody(std::move(s)));
  }
  static std::unique_ptr<Collider> MakeCollider(std::unique_ptr<ColliderState> s) {
    return std::unique_ptr<Collider>(new Collider(std::move(s)));
  }
  static std::unique_ptr<PhysicsWheel> MakeWheel(WorldState* w, PhysicsBody* b, glm::vec3 p) {
    return std::unique_ptr<PhysicsWheel>(new PhysicsWheel(w, b, p));
  }
  static void Suspend(PhysicsWheel& wheel, float dt, float sprungMass) { wheel.Suspend(dt, sprungMass); }
  static void Drive(PhysicsWheel& wheel, float dt) { wheel.Drive(dt); }
  static void Hold(PhysicsWheel& wheel) { wheel.Hold(); }
  static void Detach(PhysicsWheel& wheel) {
    wheel.body_ = nullptr;
    wheel.world_ = nullptr;
    wheel.grounded_ = false;
  }
  // A destroyed collider must not linger in a wheel's last contact.
  static void ForgetGround(PhysicsWheel& wheel, const Collider* collider) {
    if (wheel.hit_.collider != collider) return;
    wheel.hit_ = WheelHit{};
    wheel.grounded_ = false;
    wheel.drivePending_ = wheel.holdForward_ = wheel.holdSideways_ = false;
  }
};

// --- Bodies and colliders (world_state.cpp) ---
void AddBodyToWorld(BodyState& body);
void RemoveBodyFromWorld(BodyState& body);
// Recomputes children, centre of mass, inertia and shape after any collider change.
void RebuildBody(BodyState& body);
void ApplyMassProperties(BodyState& body);
// Puts a standalone collider's object in or out of the world per its state.
void RefreshStandalone(ColliderState& collider);
// Puts the static colliders switched on since the last call into Bullet's world. Added
// one by one in the order they were made (rows of a course), its bounding-volume tree
// grows lopsided and each insertion walks it deeper (building 30 000 took 10 times
// 3 000's time per collider); in bit-reversed order the tree stays balanced. (A sparse
// frame first, then the rest in their own order, adds faster but leaves the static
// tree deeper once Bullet has moved them there: every cast then costs more.)
void AddPendingStatics(WorldState& world);
void SyncStandalone(ColliderState& collider);
void DestroyStandaloneObject(ColliderState& collider);
ColliderState* ResolveCollider(const btCollisionObject* object, int childIndex);
BodyState* OwnerBody(const btCollisionObject* object);
// Drops tracked pairs and queued events naming the collider.
void ForgetCollider(WorldState& world, ColliderState& collider);
void ScanContacts(WorldState& world);
// Fills `out` (one per wheel).
void SprungMasses(const BodyState& body, const std::vector<PhysicsWheel*>& wheels, float gravity,
                  std::vector<float>& out);

// --- Queries ---
std::optional<RaycastHit> RayQuery(const WorldState& world, glm::vec3 from, glm::vec3 to,
                                   const QueryFilter& filter);
// Sweeps shape from `from` to `to`; distance in the hit is the centre's travel.
std::optional<RaycastHit> SweepQuery(const WorldState& world, const btConvexShape& shape,
                                     glm::vec3 from, glm::vec3 to, const QueryFilter& filter);

}  // namespace engine::detail
