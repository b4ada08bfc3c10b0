#pragma once
// A rigid body: mass, pose, velocities, drag and the component-engine style controls
// (centre of mass, rotation freeze, kinematic flag, forces). Created by
// PhysicsWorld::CreateBody; destroying the handle removes it from the world.
//
// Frames: Position()/Rotation() are the body's origin and orientation (the pose of
// the object it moves); colliders and wheels sit at local poses in that frame. The
// centre of mass is a separate local point; velocities are those of the centre of mass.
//
// Integration order of one PhysicsWorld::Step (dt):
//   v <- v + (F/m + g)·dt,  ω <- ω + I⁻¹·τ·dt      (forces added since the last step)
//   wheel forces (as impulses)
//   v <- v·max(0, 1 − drag·dt),  ω <- ω·max(0, 1 − angularDrag·dt)
//   ω loses its components about frozen local axes, |ω| is clamped to the maximum
//   contacts are solved and the pose is integrated (one Bullet step).
// Bullet's own damping is off: it clamps drag to [0, 1] and would zero a drag of 2.
#include <memory>
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

namespace detail {
struct BodyState;
struct Access;
}  // namespace detail

class Collider;
class PhysicsWheel;

// 7 rad/s (about 400°/s, a full flip in 0.9 s): a flip off a ramp stays readable and
// steerable; 50 rad/s lets a glancing hit spin a light bike several turns a second.
constexpr float kDefaultMaxAngularVelocity = 7.0f;

enum class ForceMode {
  Force,           // N, spread over the next step
  Acceleration,    // m/s², mass ignored, over the next step
  Impulse,         // N·s, applied at once
  VelocityChange,  // m/s, mass ignored, applied at once
};

// Rotation locks about the body's local axes (z = forward: freezing it keeps roll).
struct FrozenRotation {
  bool x = false;
  bool y = false;
  bool z = false;
  bool operator==(const FrozenRotation&) const = default;
};

struct PhysicsBodyDesc {
  float mass = 1.0f;  // kg, > 0
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float drag = 0.0f;          // 1/s
  float angularDrag = 0.05f;  // 1/s
  float maxAngularVelocity = kDefaultMaxAngularVelocity;  // rad/s
  bool isKinematic = false;
  bool useGravity = true;
  bool sleepingAllowed = true;  // false for the player's vehicle
};

class PhysicsBody {
 public:
  ~PhysicsBody();
  PhysicsBody(const PhysicsBody&) = delete;
  PhysicsBody& operator=(const PhysicsBody&) = delete;

  // Opaque owner pointer for the integrator (the game object's rigid body component).
  void* userData = nullptr;

  float Mass() const;  // kg; kept while kinematic
  void SetMass(float mass);

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  // Teleport: moves the body at once without giving it velocity.
  void SetPosition(glm::vec3 position);
  void SetRotation(glm::quat rotation);
  // Kinematic bodies: moves at once, and the next step sees the move as velocity
  // (pushes what it meets). Dynamic bodies: the same as SetPosition/SetRotation.
  void MovePosition(glm::vec3 position);
  void MoveRotation(glm::quat rotation);

  glm::vec3 LinearVelocity() const;   // m/s, of the centre of mass
  glm::vec3 AngularVelocity() const;  // rad/s, world axes
  void SetLinearVelocity(glm::vec3 velocity);
  void SetAngularVelocity(glm::vec3 velocity);
  glm::vec3 PointVelocity(glm::vec3 worldPoint) const;

  float Drag() const;
  void SetDrag(float drag);
  float AngularDrag() const;
  void SetAngularDrag(float drag);
  float MaxAngularVelocity() const;
  void SetMaxAngularVelocity(float radiansPerSecond);

  // Centre of mass in the body's local frame. By default the volume-weighted centre of
  // its solid colliders; setting it moves no collider. ResetCenterOfMass goes back to
  // the automatic one.
  glm::vec3 CenterOfMass() const;
  glm::vec3 WorldCenterOfMass() const;
  void SetCenterOfMass(glm::vec3 localPoint);
  void ResetCenterOfMass();

  // Principal moments (kg·m², local axes). By default from the solid colliders' shapes
  // (mass spread by volume, about their common centre, cross terms dropped); a body
  // without solid colliders gets a 1 m cube's. Moving the centre of mass keeps it.
  glm::vec3 InertiaTensor() const;
  void SetInertiaTensor(glm::vec3 principalMoments);
  void ResetInertiaTensor();

  FrozenRotation FreezeRotation() const;
  void SetFreezeRotation(FrozenRotation frozen);

  // Switching keeps mass, inertia, colliders and wheels; velocities restart at zero.
  bool IsKinematic() const;
  void SetKinematic(bool kinematic);

  bool UseGravity() const;
  void SetUseGravity(bool useGravity);

  bool SleepingAllowed() const;
  void SetSleepingAllowed(bool allowed);
  bool IsSleeping() const;
  void WakeUp();

  // Forces are in world axes. Ignored on kinematic bodies.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

  glm::vec3 TransformPoint(glm::vec3 localPoint) const;
  glm::vec3 TransformDirection(glm::vec3 localDirection) const;
  glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;

  std::span<Collider* const> Colliders() const;

 private:
  friend struct detail::Access;
  explicit PhysicsBody(std::unique_ptr<detail::BodyState> state);
  std::unique_ptr<detail::BodyState> state_;
};

}  // namespace engine
