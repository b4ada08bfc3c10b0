#pragma once
// The rigid body component: gives its object a physics body (PhysicsBody) in the
// world's physics scene. Colliders and wheels on it and below it belong to it.
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/physics/physics_body.h"

namespace engine {

class Object;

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
  PhysicsBody* body() const { return body_.get(); }
  // Moves body and node together, without giving the body velocity.
  void Teleport(const glm::vec3& position, const glm::quat& rotation);
  // Turns body and node to `rotation` about the body's centre of mass, keeping its
  // velocities: an orientation correction that does not shift the mass.
  void MoveRotation(const glm::quat& rotation);

  // The nearest Rigidbody on `object` or above it, or null.
  static Rigidbody* Above(Object& object);

  // A hidden object's body is held still (kinematic) and resumes where its node is.
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class PhysicsScene;
  std::unique_ptr<PhysicsBody> body_;
  bool held_ = false;
  glm::vec3 lastPosition_{0.0f};
  glm::quat lastRotation_{1, 0, 0, 0};
};

}  // namespace engine
