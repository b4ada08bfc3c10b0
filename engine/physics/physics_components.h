#pragma once
// Physics as components on objects: the physics scene (a world service that steps the
// physics world and keeps nodes and bodies in step), rigid bodies, colliders and wheels.
//
// Each physics step (World phase PhysicsStep, after every component's OnPhysicsStep):
//   1. bodies and colliders whose node was moved by game code are moved to it
//   2. the physics world steps once (0.02 s)
//   3. nodes of dynamic bodies take their body's pose
//   4. trigger and collision events go to every component of both objects
//      (OnTriggerEnter/Exit with the other collider; OnCollision)
// A collider belongs to the nearest Rigidbody on its object or an ancestor; without
// one it is static. Its tag and layer are its object's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigid_body.h"

namespace engine {

class PhysicsWorld;
class PhysicsWheel;
class Collider;
class Rigidbody;

// A contact with another solid collider, as the components see it.
struct Collision {
  ColliderComponent* other = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // towards this object
  glm::vec3 relativeVelocity{0.0f};
  float impulse = 0.0f;
  bool enter = true;  // false: contact ended
};

// A hit of a cast, with the component behind the collider.
struct PhysicsHit {
  RaycastHit hit;
  ColliderComponent* collider = nullptr;
};

class PhysicsScene {
public:
  explicit PhysicsScene(World& world);  // installs itself as a service and a hook
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  PhysicsWorld& physics() { return *physics_; }
  void Step(double dt);

  std::optional<PhysicsHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    std::uint32_t layerMask = 0xFFFFFFFFu, bool includeTriggers = false) const;
  std::optional<PhysicsHit> Linecast(glm::vec3 from, glm::vec3 to, std::uint32_t layerMask = 0xFFFFFFFFu) const;

private:
  friend class Rigidbody;
  friend class ColliderComponent;
  void SyncBeforeStep();
  void SyncAfterStep();
  void DeliverEvents();
  World& world_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<Rigidbody*> bodies_;
  std::vector<ColliderComponent*> statics_;
};

PhysicsScene* PhysicsOf(World& world);

class Rigidbody : public Component {
public:
  // Set before creation (or through body() afterwards).
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool isKinematic = false;
  bool useGravity = true;
  bool sleepingAllowed = true;
  float maxAngularVelocity = kDefaultMaxAngularVelocity;

  Rigidbody();
  ~Rigidbody() override;
  RigidBody* body() const { return body_.get(); }
  // Moves body and node together, without giving the body velocity.
  void Teleport(const glm::vec3& position, const glm::quat& rotation);
  // Turns body and node to `rotation` about the body's centre of mass, keeping its
  // velocities: an orientation correction that does not shift the mass.
  void MoveRotation(const glm::quat& rotation);

  // A hidden object's body is held still (kinematic) and resumes where its node is.
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class PhysicsScene;
  std::unique_ptr<RigidBody> body_;
  bool held_ = false;
  glm::vec3 lastPosition_{0.0f};
  glm::quat lastRotation_{1, 0, 0, 0};
};

class ColliderComponent : public Component {
public:
  ColliderComponent();
  ~ColliderComponent() override;
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset in the object's frame

  Collider* collider() const { return collider_.get(); }
  Rigidbody* attachedRigidbody() const { return attached_; }
  const std::string& tag() const;  // the object's tag
  bool CompareTag(std::string_view t) const { return tag() == t; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Re-reads the object's placement, tag and layer (after the object was moved in its body).
  void Refresh();

protected:
  virtual ColliderShape Shape() const = 0;

private:
  friend class PhysicsScene;
  std::unique_ptr<Collider> collider_;
  Rigidbody* attached_ = nullptr;
  glm::vec3 lastPosition_{0.0f};
  glm::quat lastRotation_{1, 0, 0, 0};
};

class BoxCollider : public ColliderComponent {
public:
  glm::vec3 size{1.0f};

protected:
  ColliderShape Shape() const override;
};

class SphereCollider : public ColliderComponent {
public:
  float radius = 0.5f;

protected:
  ColliderShape Shape() const override;
};

class CapsuleCollider : public ColliderComponent {
public:
  float radius = 0.5f;
  float height = 2.0f;
  CapsuleAxis direction = CapsuleAxis::Y;

protected:
  ColliderShape Shape() const override;
};

class MeshCollider : public ColliderComponent {
public:
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;
  bool convex = false;

protected:
  ColliderShape Shape() const override;
};

// A physics wheel on the nearest Rigidbody above this object, at this object's place.
// Enabling and disabling the component switches the wheel.
class WheelCollider : public Component {
public:
  WheelCollider();
  ~WheelCollider() override;
  PhysicsWheel* wheel() const { return wheel_.get(); }
  // Re-reads this object's place in the body (after moving it).
  void SyncPlacement();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  std::unique_ptr<PhysicsWheel> wheel_;
  Rigidbody* attached_ = nullptr;
};

}  // namespace engine
