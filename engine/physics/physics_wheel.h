#pragma once
// The physics wheel: a cast wheel on a rigid body with a spring-damper suspension,
// tyre friction curves, and motor, brake and steering inputs. Created by
// PhysicsWorld::CreateWheel and simulated inside PhysicsWorld::Step.
//
// Geometry: the wheel hangs from a hard point in the body's local frame along the
// body's local −y. The hard point is the wheel centre at full compression; at full
// extension the centre is suspensionDistance lower. The rolling direction is the
// body's local +z turned by the steer angle about local +y (positive steers to +x).
//
// Each step, after forces and gravity are in the body's velocity and before drag:
// 1. Suspension (all wheels of the body first). A sphere of the wheel radius is swept
//    down (a ray where the sweep starts inside something or meets a face steeper than
//    45°), skipping the body's own colliders and triggers. Load
//      Fz = max(0, ms·g + k·(x − targetPosition·D) + c·ẋ/(1 + c·dt/m_eff))
//    ms: sprung mass by the lever rule over the body's enabled wheels, so the wheel
//    rests at targetPosition; ẋ: compression speed at the start of the step (this
//    step's gravity is what the preload answers); implicit damper against the
//    contact's effective mass. Pressed past full compression the suspension is solid:
//    a bump stop removes the approach at the contact (along the ground normal on faces
//    within 15° of the suspension axis, along the axis beyond 30°, blended between)
//    and pushes the overlap out by a fifth per step; its impulse counts as load.
// 2. Tyre. Longitudinal slip sf = (ω·r − v_f)/(max(|v_f|, |ω·r|) + 0.1), sideways
//    slip ss = atan(v_s/(|v_f| + 1)); forces = curve × stiffness × Fz, clamped so one
//    (sub)step cannot reverse the slip. Spin (inertia ½·m·r²) is integrated in 8
//    substeps with motor, brake and tyre torque, and the body gets the mean force.
//    The damping rate only spins down a wheel off the ground (on it the tyre rules,
//    so a free-rolling wheel turns at exactly v/r).
// 3. Standstill: brake on, no motor torque, wheel locked and |v_f| < 0.2 m/s hold the
//    contact with impulses instead (sideways too after a second at rest), limited by
//    the peak friction and solved over all the body's wheels together: no creep.
// Reactions go to a dynamic ground body.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/wheel_friction_curve.h"

namespace engine {

namespace detail {
struct WorldState;
struct Access;
}  // namespace detail

class Collider;
class PhysicsBody;

struct JointSpring {
  float spring = 35000.0f;      // N/m
  float damper = 4500.0f;       // N·s/m
  float targetPosition = 0.5f;  // rest point along the travel: 0 extended .. 1 compressed
};

struct WheelHit {
  glm::vec3 point{0.0f};   // contact point on the ground
  glm::vec3 normal{0.0f};  // ground normal
  glm::vec3 forwardDir{0.0f};
  glm::vec3 sidewaysDir{0.0f};
  Collider* collider = nullptr;
  float force = 0.0f;         // suspension load, N (never negative)
  float forwardSlip = 0.0f;   // negative while driving, positive while braking
  float sidewaysSlip = 0.0f;  // radians-like, positive when sliding to +sideways
};

class PhysicsWheel {
 public:
  ~PhysicsWheel();
  PhysicsWheel(const PhysicsWheel&) = delete;
  PhysicsWheel& operator=(const PhysicsWheel&) = delete;

  // The body it drives; nullptr once that body is gone (then the wheel does nothing).
  PhysicsBody* Body() const { return body_; }

  glm::vec3 LocalPosition() const { return localPosition_; }  // hard point, body frame
  void SetLocalPosition(glm::vec3 position);

  float Radius() const { return radius_; }  // m, default 0.5
  void SetRadius(float radius);
  float Mass() const { return mass_; }  // kg, default 20; inertia ½·m·r²
  void SetMass(float mass);
  float SuspensionDistance() const { return suspensionDistance_; }  // m, default 0.3
  void SetSuspensionDistance(float distance);
  JointSpring SuspensionSpring() const { return spring_; }
  void SetSuspensionSpring(JointSpring spring);
  // Tyre forces act this far above the contact point along the body's up axis.
  float ForceAppPointDistance() const { return forceAppPointDistance_; }
  void SetForceAppPointDistance(float distance) { forceAppPointDistance_ = distance; }
  // N·m·s; spins a wheel down while it is off the ground. Default 0.25.
  float WheelDampingRate() const { return wheelDampingRate_; }
  void SetWheelDampingRate(float rate);

  // Defaults {0.4, 1, 0.8, 0.5, 1} forward and {0.2, 1, 0.5, 0.75, 1} sideways.
  WheelFrictionCurve ForwardFriction() const { return forwardFriction_; }
  void SetForwardFriction(const WheelFrictionCurve& curve) { forwardFriction_ = curve; }
  WheelFrictionCurve SidewaysFriction() const { return sidewaysFriction_; }
  void SetSidewaysFriction(const WheelFrictionCurve& curve) { sidewaysFriction_ = curve; }

  // Inputs, kept until changed. Torques in N·m (motor signed, brake >= 0); steer in
  // degrees about the body's up axis. Changing one wakes the body.
  float MotorTorque() const { return motorTorque_; }
  void SetMotorTorque(float torque);
  float BrakeTorque() const { return brakeTorque_; }
  void SetBrakeTorque(float torque);
  float SteerAngle() const { return steerAngle_; }
  void SetSteerAngle(float degrees);

  // A disabled wheel applies nothing and reports no ground.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Outputs of the last step.
  float Rpm() const;                      // revolutions per minute, + rolling forward
  float AngularVelocity() const { return omega_; }  // rad/s
  bool IsGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;  // false (hit untouched) when not grounded
  float Compression() const { return compression_; }  // m, 0..suspensionDistance
  float SprungMass() const { return sprungMass_; }    // kg
  // Centre and orientation of the visible wheel (steer and spin included).
  void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;

 private:
  friend struct detail::Access;
  PhysicsWheel(detail::WorldState* world, PhysicsBody* body, glm::vec3 localPosition);
  // One step in two passes over a body's wheels: all suspensions first, so that the
  // tyres see the body's motion with every wheel's load applied.
  void Suspend(float dt, float sprungMass);
  void Drive(float dt);
  // A standstill hold is a friction constraint: the world runs a few passes over the
  // body's wheels so that holding wheels do not undo each other.
  void Hold();
  void SpinFree(float dt);
  float SpinStep(float omega, float h, float tyreTorque, bool grounded) const;
  float Inertia() const;

  detail::WorldState* world_ = nullptr;
  PhysicsBody* body_ = nullptr;
  glm::vec3 localPosition_{0.0f};
  float radius_ = 0.5f;
  float mass_ = 20.0f;
  float suspensionDistance_ = 0.3f;
  JointSpring spring_{};
  float forceAppPointDistance_ = 0.0f;
  float wheelDampingRate_ = 0.25f;
  WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque_ = 0.0f;
  float brakeTorque_ = 0.0f;
  float steerAngle_ = 0.0f;
  bool enabled_ = true;

  float omega_ = 0.0f;      // rad/s
  float spinAngle_ = 0.0f;  // degrees, wrapped to [0, 360)
  float compression_ = 0.0f;
  float sprungMass_ = 0.0f;
  float restTime_ = 0.0f;   // seconds held at standstill
  bool grounded_ = false;
  bool drivePending_ = false;
  bool holdForward_ = false;
  bool holdSideways_ = false;
  float holdLimitForward_ = 0.0f;  // N·s this step
  float holdLimitSideways_ = 0.0f;
  float heldForward_ = 0.0f;       // N·s applied so far this step
  float heldSideways_ = 0.0f;
  bool holdReady_ = false;         // the three below are this step's
  glm::vec3 holdAt_{0.0f};         // where the grip passes push
  float holdInvForward_ = 0.0f;    // inverse effective masses along the two directions
  float holdInvSideways_ = 0.0f;
  WheelHit hit_{};
};

}  // namespace engine
