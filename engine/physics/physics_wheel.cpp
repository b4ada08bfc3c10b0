#include "engine/physics/physics_wheel.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "engine/physics/detail/world_state.h"

namespace engine {

using detail::Access;
using detail::BodyState;

namespace {

constexpr int kSpinSubsteps = 8;
constexpr float kSlipSpeedFloor = 0.1f;     // m/s in the longitudinal slip denominator
constexpr float kStandstillSpeed = 0.2f;    // m/s below which a braked wheel holds
constexpr float kSidewaysHoldDelay = 1.0f;  // s at rest before sideways is held too
constexpr float kBumpStopPushOut = 0.2f;    // share of a past-full overlap undone per step
const float kStopFaceCos = std::cos(glm::radians(15.0f));  // bump stop along the normal within this
const float kStopEdgeCos = std::cos(glm::radians(30.0f));  // and along the suspension beyond this
const float kMaxGroundSlopeCos = std::cos(glm::radians(45.0f));

float Sign(float v) { return v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f); }

bool PositiveFinite(float v) { return v > 0.0f && std::isfinite(v); }

struct GroundContact {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float travel = 0.0f;  // centre below the hard point along −up (negative: pressed past full)
  detail::ColliderState* collider = nullptr;
};

// Sphere sweep down from above the hard point; a ray where the sweep starts inside
// something or meets a face too steep to drive on.
bool CastGround(const detail::WorldState& w, const BodyState& body, glm::vec3 hardPoint, glm::vec3 up,
                float radius, float distance, GroundContact& out) {
  const float headroom = radius;
  const glm::vec3 from = hardPoint + up * headroom;
  const glm::vec3 to = hardPoint - up * distance;
  const detail::QueryFilter filter{kAllLayers, false, &body, nullptr};
  const btSphereShape sphere(radius);
  const std::optional<RaycastHit> swept = detail::SweepQuery(w, sphere, from, to, filter);
  if (!swept) return false;
  const float length = headroom + distance;
  if (swept->distance > 1e-4f * length && glm::dot(swept->normal, up) >= kMaxGroundSlopeCos) {
    const glm::vec3 centre = from - up * swept->distance;
    out.normal = swept->normal;
    out.point = centre - out.normal * radius;
    out.travel = swept->distance - headroom;
    out.collider = &Access::Of(*swept->collider);
    return true;
  }
  const std::optional<RaycastHit> ray = detail::RayQuery(w, from, to - up * radius, filter);
  if (!ray || glm::dot(ray->normal, up) < kMaxGroundSlopeCos) return false;
  out.normal = ray->normal;
  out.point = ray->point;
  out.travel = ray->distance - headroom - radius;
  out.collider = &Access::Of(*ray->collider);
  return true;
}

}  // namespace

PhysicsWheel::PhysicsWheel(detail::WorldState* world, PhysicsBody* body, glm::vec3 localPosition)
    : world_(world), body_(body), localPosition_(localPosition) {}

PhysicsWheel::~PhysicsWheel() {
  if (world_ == nullptr) return;
  std::erase(world_->wheels, this);
  if (body_ != nullptr) std::erase(Access::Of(*body_).wheels, this);
}

void PhysicsWheel::SetLocalPosition(glm::vec3 position) {
  if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) {
    localPosition_ = position;
  } else {
    log::Error("PhysicsWheel::SetLocalPosition: position is not finite; ignored");
  }
}

void PhysicsWheel::SetRadius(float radius) {
  if (PositiveFinite(radius)) radius_ = radius;
  else log::Error("PhysicsWheel::SetRadius: radius must be positive; kept");
}

void PhysicsWheel::SetMass(float mass) {
  if (PositiveFinite(mass)) mass_ = mass;
  else log::Error("PhysicsWheel::SetMass: mass must be positive; kept");
}

void PhysicsWheel::SetSuspensionDistance(float distance) {
  if (distance >= 0.0f && std::isfinite(distance)) suspensionDistance_ = distance;
  else log::Error("PhysicsWheel::SetSuspensionDistance: distance must be >= 0; kept");
}

void PhysicsWheel::SetSuspensionSpring(JointSpring spring) {
  spring.spring = std::max(0.0f, spring.spring);
  spring.damper = std::max(0.0f, spring.damper);
  spring.targetPosition = std::clamp(spring.targetPosition, 0.0f, 1.0f);
  spring_ = spring;
}

void PhysicsWheel::SetWheelDampingRate(float rate) { wheelDampingRate_ = std::max(0.0f, rate); }

void PhysicsWheel::SetMotorTorque(float torque) {
  if (!std::isfinite(torque)) return;
  if (torque != motorTorque_ && body_ != nullptr) body_->WakeUp();
  motorTorque_ = torque;
}

void PhysicsWheel::SetBrakeTorque(float torque) {
  if (!std::isfinite(torque)) return;
  torque = std::max(0.0f, torque);
  if (torque != brakeTorque_ && body_ != nullptr) body_->WakeUp();
  brakeTorque_ = torque;
}

void PhysicsWheel::SetSteerAngle(float degrees) {
  if (!std::isfinite(degrees)) return;
  if (degrees != steerAngle_ && body_ != nullptr) body_->WakeUp();
  steerAngle_ = degrees;
}

void PhysicsWheel::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) grounded_ = false;
}

float PhysicsWheel::Rpm() const { return omega_ * 60.0f / (2.0f * glm::pi<float>()); }

bool PhysicsWheel::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void PhysicsWheel::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  if (body_ == nullptr) {
    position = localPosition_;
    rotation = glm::quat(1, 0, 0, 0);
    return;
  }
  const glm::quat r = body_->Rotation();
  position = body_->TransformPoint(localPosition_) -
             r * glm::vec3(0.0f, suspensionDistance_ - compression_, 0.0f);
  rotation = r * glm::angleAxis(glm::radians(steerAngle_), glm::vec3(0, 1, 0)) *
             glm::angleAxis(glm::radians(spinAngle_), glm::vec3(1, 0, 0));
}

float PhysicsWheel::Inertia() const { return std::max(0.5f * mass_ * radius_ * radius_, 1e-4f); }

// One implicit spin update over h seconds. The brake opposes the spin, or holds a
// stopped wheel while it can; crossing zero under the brake locks the wheel.
float PhysicsWheel::SpinStep(float omega, float h, float tyreTorque, bool grounded) const {
  const float inertia = Inertia();
  float torque = motorTorque_ + tyreTorque;
  if (brakeTorque_ > 0.0f) {
    if (omega == 0.0f) {
      if (std::fabs(torque) <= brakeTorque_) return 0.0f;
      torque -= Sign(torque) * brakeTorque_;
    } else {
      torque -= Sign(omega) * brakeTorque_;
    }
  }
  // Damping spins a lifted wheel down; on the ground the tyre governs the spin.
  const float damping = grounded ? 0.0f : wheelDampingRate_;
  const float next = (omega + h / inertia * torque) / (1.0f + damping * h / inertia);
  if (brakeTorque_ > 0.0f && omega != 0.0f && omega * next <= 0.0f) return 0.0f;
  return next;
}

void PhysicsWheel::SpinFree(float dt) {
  const float h = dt / kSpinSubsteps;
  for (int i = 0; i < kSpinSubsteps; ++i) omega_ = SpinStep(omega_, h, 0.0f, false);
}

void PhysicsWheel::Suspend(float dt, float sprungMass) {
  sprungMass_ = sprungMass;
  drivePending_ = holdForward_ = holdSideways_ = false;
  if (!enabled_ || body_ == nullptr || world_ == nullptr || !Access::Of(*body_).inWorld) {
    grounded_ = false;
    return;
  }
  BodyState& b = Access::Of(*body_);
  // A sleeping body stays put: keep the last contact.
  if (!b.kinematic && !b.rb->isActive()) return;
  grounded_ = false;
  hit_ = WheelHit{};
  const float travelMax = suspensionDistance_;
  const glm::quat rotation = b.Rotation();
  const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
  const glm::vec3 hardPoint = b.Position() + rotation * localPosition_;

  GroundContact contact;
  if (!CastGround(*world_, b, hardPoint, up, radius_, travelMax, contact) || contact.travel > travelMax) {
    compression_ = 0.0f;
    restTime_ = 0.0f;
    SpinFree(dt);
    spinAngle_ = std::fmod(spinAngle_ + glm::degrees(omega_ * dt), 360.0f);
    if (spinAngle_ < 0.0f) spinAngle_ += 360.0f;
    return;
  }
  grounded_ = true;
  compression_ = std::clamp(travelMax - contact.travel, 0.0f, travelMax);
  hit_.point = contact.point;
  hit_.normal = contact.normal;
  hit_.collider = contact.collider->self;
  // Rolling and side directions on the ground plane.
  const glm::vec3 n = contact.normal;
  const glm::vec3 steered =
      rotation * (glm::angleAxis(glm::radians(steerAngle_), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1));
  const glm::vec3 flat = steered - glm::dot(steered, n) * n;
  hit_.forwardDir = glm::length(flat) > 1e-5f ? glm::normalize(flat)
                                              : glm::normalize(glm::cross(rotation * glm::vec3(1, 0, 0), n));
  hit_.sidewaysDir = glm::cross(n, hit_.forwardDir);

  BodyState* ground = contact.collider->body;
  if (b.kinematic) {
    // Carried along: the wheel rolls with the ground and pushes nothing.
    glm::vec3 rel = b.PointVelocity(contact.point);
    if (ground != nullptr) rel -= ground->PointVelocity(contact.point);
    omega_ = glm::dot(rel, hit_.forwardDir) / radius_;
    return;
  }

  // Preload + spring + implicit damper, never pulling. The damper reads the motion at
  // the start of the step: this step's gravity is what the preload answers.
  const bool pushGround = ground != nullptr && ground != &b && !ground->kinematic;
  const glm::vec3 at = contact.point + up * forceAppPointDistance_;
  glm::vec3 relStart = b.StartPointVelocity(at);
  if (ground != nullptr) relStart -= ground->StartPointVelocity(at);
  float inv = b.InvEffectiveMass(at, n);
  if (pushGround) inv += ground->InvEffectiveMass(at, n);
  const float gravity = b.useGravity ? glm::length(world_->gravity) : 0.0f;
  const float approach = -glm::dot(relStart, n);
  const float jounce = compression_ - spring_.targetPosition * travelMax;
  const float springForce = sprungMass * gravity + spring_.spring * jounce;
  const float damperForce = spring_.damper * approach / (1.0f + spring_.damper * dt * inv);
  const float load = std::max(0.0f, springForce + damperForce);
  b.ApplyImpulse(n * (load * dt), at);
  if (pushGround) ground->ApplyImpulse(-n * (load * dt), at);
  // Pressed past full compression the suspension is solid (bump stop): the wheel may
  // not move further into the body, so the contact stops its approach like a rigid one
  // and pushes the overlap out over a few steps. Without it a bike meeting a ramp at
  // speed sinks its wheels into the slope. The stop acts along the ground normal on
  // faces the wheel drives onto, and along the suspension axis on steep contacts (an
  // edge met by the tyre's shoulder), where a rigid stop would throw the bike back as
  // off a wall; in between the two directions are blended.
  float stop = 0.0f;
  if (contact.travel < 0.0f) {
    glm::vec3 rel = b.PointVelocity(at);
    if (ground != nullptr) rel -= ground->PointVelocity(at);
    const float facing = std::clamp((glm::dot(n, up) - kStopEdgeCos) / (kStopFaceCos - kStopEdgeCos), 0.0f, 1.0f);
    const glm::vec3 axis = glm::normalize(up + facing * (n - up));
    const float overlap = std::min(-contact.travel, radius_);
    const float wanted = -glm::dot(rel, axis) + kBumpStopPushOut * overlap / dt;
    if (wanted > 0.0f) {
      float invAxis = b.InvEffectiveMass(at, axis);
      if (pushGround) invAxis += ground->InvEffectiveMass(at, axis);
      stop = wanted / invAxis;
      b.ApplyImpulse(axis * stop, at);
      if (pushGround) ground->ApplyImpulse(-axis * stop, at);
    }
  }
  hit_.force = load + stop / dt;
  drivePending_ = true;
}

void PhysicsWheel::Drive(float dt) {
  if (!drivePending_) return;
  drivePending_ = false;
  BodyState& b = Access::Of(*body_);
  BodyState* ground = Access::Of(*hit_.collider).body;
  const bool pushGround = ground != nullptr && ground != &b && !ground->kinematic;
  const glm::vec3 up = b.Rotation() * glm::vec3(0, 1, 0);
  const glm::vec3 at = hit_.point + up * forceAppPointDistance_;
  const glm::vec3 forward = hit_.forwardDir;
  const glm::vec3 side = hit_.sidewaysDir;
  auto invMass = [&](glm::vec3 dir) {
    float inv = b.InvEffectiveMass(at, dir);
    if (pushGround) inv += ground->InvEffectiveMass(at, dir);
    return inv;
  };
  glm::vec3 rel = b.PointVelocity(at);
  if (ground != nullptr) rel -= ground->PointVelocity(at);
  const float r = radius_;
  const float vf = glm::dot(rel, forward);
  const float vs = glm::dot(rel, side);
  const float forwardMass = 1.0f / invMass(forward);
  const float sideMass = 1.0f / invMass(side);
  const float inertia = Inertia();
  const float gripF = forwardFriction_.stiffness * hit_.force;
  const float gripS = sidewaysFriction_.stiffness * hit_.force;

  const bool atRest = std::fabs(vf) < kStandstillSpeed && std::fabs(vs) < kStandstillSpeed;
  const bool hold = brakeTorque_ > 0.0f && motorTorque_ == 0.0f && omega_ == 0.0f &&
                    std::fabs(vf) < kStandstillSpeed;
  restTime_ = hold && atRest ? restTime_ + dt : 0.0f;

  holdForward_ = hold;
  holdSideways_ = hold && restTime_ >= kSidewaysHoldDelay;
  holdLimitForward_ = forwardFriction_.Peak() * gripF * dt;
  holdLimitSideways_ = sidewaysFriction_.Peak() * gripS * dt;
  heldForward_ = heldSideways_ = 0.0f;
  holdReady_ = false;

  float forwardForce = 0.0f;
  float forwardSlip = 0.0f;
  if (!holdForward_) {
    // Spin and longitudinal force in substeps; the body's contact speed is tracked
    // through this wheel's own effective mass, and the mean force goes to the body.
    const float h = dt / kSpinSubsteps;
    const float slipCompliance = h * (1.0f / forwardMass + r * r / inertia);
    float omega = omega_;
    float v = vf;
    float sum = 0.0f;
    float sf = 0.0f;
    for (int i = 0; i < kSpinSubsteps; ++i) {
      const float slipSpeed = omega * r - v;
      sf = slipSpeed / (std::max(std::fabs(v), std::fabs(omega * r)) + kSlipSpeedFloor);
      const float fmax = std::fabs(slipSpeed) / slipCompliance;
      const float f = std::clamp(forwardFriction_.Evaluate(sf) * gripF, -fmax, fmax);
      omega = SpinStep(omega, h, -f * r, true);
      v += f * h / forwardMass;
      sum += f;
    }
    omega_ = omega;
    forwardForce = sum / kSpinSubsteps;
    forwardSlip = -sf;
  }

  const float sideSlip = std::atan(vs / (std::fabs(vf) + 1.0f));
  float sideForce = 0.0f;
  if (!holdSideways_) {
    const float fmax = std::fabs(vs) * sideMass / dt;
    sideForce = std::clamp(-sidewaysFriction_.Evaluate(sideSlip) * gripS, -fmax, fmax);
  }
  const glm::vec3 impulse = (forward * forwardForce + side * sideForce) * dt;
  b.ApplyImpulse(impulse, at);
  if (pushGround) ground->ApplyImpulse(-impulse, at);

  spinAngle_ = std::fmod(spinAngle_ + glm::degrees(omega_ * dt), 360.0f);
  if (spinAngle_ < 0.0f) spinAngle_ += 360.0f;
  hit_.forwardSlip = forwardSlip;
  hit_.sidewaysSlip = sideSlip;
}

void PhysicsWheel::Hold() {
  if (!holdForward_ && !holdSideways_) return;
  BodyState& b = Access::Of(*body_);
  BodyState* ground = Access::Of(*hit_.collider).body;
  const bool pushGround = ground != nullptr && ground != &b && !ground->kinematic;
  // The passes of one step change velocities only, never a pose: the contact point and
  // the effective masses along both directions are worked out in the first.
  if (!holdReady_) {
    holdAt_ = hit_.point + b.Rotation() * glm::vec3(0.0f, forceAppPointDistance_, 0.0f);
    auto invMass = [&](bool active, glm::vec3 dir) {
      if (!active) return 0.0f;
      float inv = b.InvEffectiveMass(holdAt_, dir);
      if (pushGround) inv += ground->InvEffectiveMass(holdAt_, dir);
      return inv;
    };
    holdInvForward_ = invMass(holdForward_, hit_.forwardDir);
    holdInvSideways_ = invMass(holdSideways_, hit_.sidewaysDir);
    holdReady_ = true;
  }
  const glm::vec3 at = holdAt_;
  auto hold = [&](bool active, glm::vec3 dir, float inv, float limit, float& held) {
    if (!active) return;
    glm::vec3 rel = b.PointVelocity(at);
    if (ground != nullptr) rel -= ground->PointVelocity(at);
    // Accumulated impulse, clamped to what the tyre can give: beyond that it slides.
    const float total = std::clamp(held - glm::dot(rel, dir) / inv, -limit, limit);
    const glm::vec3 impulse = dir * (total - held);
    held = total;
    b.ApplyImpulse(impulse, at);
    if (pushGround) ground->ApplyImpulse(-impulse, at);
  };
  hold(holdForward_, hit_.forwardDir, holdInvForward_, holdLimitForward_, heldForward_);
  hold(holdSideways_, hit_.sidewaysDir, holdInvSideways_, holdLimitSideways_, heldSideways_);
}

}  // namespace engine
