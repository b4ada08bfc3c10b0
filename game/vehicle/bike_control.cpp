/*
 * Drives a two-wheeled vehicle in two rhythms. The physics step reads input, picks the gear, works
 * out engine speed and nitro, and puts brake, motor and steering values on the wheel colliders;
 * the frame update only poses the model (handlebars, lean, wheelie), takes manual shift keys and
 * rights a fallen vehicle. OnCreate must have built the wheel list first, front wheel then rear.
 * Speed, Wheelie and the crash flag link the two: a crash frees the body to tumble and hands
 * contact over to the visible wheels.
 */
#include "game/vehicle/bike_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input_rig.h"
#include "engine/input/key_codes.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_body.h"

namespace game {

namespace m = engine::math;

namespace {

engine::Node* NodeOf(const ObjectRef& ref) { return ref ? &ref->node() : nullptr; }

// The collider of a visible wheel model, switched on while the vehicle is crashed.
void SetVisibleWheelCollider(const ObjectRef& wheel, bool enabled) {
  if (!wheel) return;
  if (auto* c = wheel->GetComponent<engine::ColliderComponent>()) c->SetEnabled(enabled);
}

// A gear outside the list takes the nearest ratio. An empty list gives 0, which leaves the motor
// without torque.
float GearRatio(const BikeSetting& s, int gear) {
  if (s.gears.empty()) return 0.0f;
  return s.gears[static_cast<std::size_t>(std::clamp(gear, 0, static_cast<int>(s.gears.size()) - 1))];
}

}  // namespace

float BikeControl::Now() const { return static_cast<float>(world().clock().timeSinceSceneLoad()); }

// --- creation ------------------------------------------------------------------------

WheelComponent BikeControl::SetWheelComponent(const ObjectRef& wheel, const ObjectRef& axle, bool drive,
                                              float maxSteer) {
  WheelComponent result;
  result.wheel = wheel;
  result.axle = axle;
  result.drive = drive;
  result.maxSteer = maxSteer;
  if (axle) result.startPos = axle->node().localPosition();
  // Without a wheel model the collider stays null, and the loops over the wheels skip that entry.
  if (!wheel) return result;
  engine::Object& holder = world().CreateObject(wheel->name + "WheelCollider", &object());
  holder.node().SetPosition(wheel->node().position());
  // Takes the vehicle's rotation, not the model's, so however the wheel model happens to be
  // turned, the collider rolls along the vehicle's heading.
  holder.node().SetRotation(node().rotation());
  result.collider = &holder.AddComponent<engine::WheelCollider>();
  return result;
}

void BikeControl::OnCreate() {
  // Automatic shifts don't touch NeutralGear, so a flag left set here would hold the motor torque
  // at zero for good.
  if (bikeSetting.automaticGear) NeutralGear = false;
  myRigidbody = object().GetComponent<engine::Rigidbody>();
  if (engine::Node* steerNode = NodeOf(bikeSetting.bikeSteer)) SteerRotation = steerNode->localRotation();

  wheels.clear();
  // The order matters: index 0 is treated as the front wheel by the handlebars and by the braking
  // and contact rules. The rear wheel's steering limit of 0 keeps it straight under the shared
  // steering formula.
  wheels.push_back(SetWheelComponent(bikeWheels.wheels.wheelFront, bikeWheels.wheels.AxleFront, false,
                                     bikeSetting.maxSteerAngle));
  wheels.push_back(SetWheelComponent(bikeWheels.wheels.wheelBack, bikeWheels.wheels.AxleBack, true, 0.0f));

  for (WheelComponent& w : wheels) {
    if (!w.collider) continue;
    engine::Node& n = w.collider->node();
    n.SetLocalPosition({0.0f, n.localPosition().y, n.localPosition().z});  // both wheels in the vehicle's centre plane
    w.collider->SyncPlacement();
  }

  HandleBikeSounds(true);

  for (WheelComponent& w : wheels) {
    engine::PhysicsWheel* pw = w.collider ? w.collider->wheel() : nullptr;
    if (!pw) continue;
    pw->SetSuspensionDistance(bikeWheels.setting.Distance);
    engine::JointSpring spring = pw->SuspensionSpring();
    spring.spring = bikeSetting.springs;
    spring.damper = bikeSetting.dampers;
    pw->SetSuspensionSpring(spring);
    pw->SetRadius(bikeWheels.setting.Radius);
    pw->SetMass(bikeWheels.setting.Weight);
    engine::WheelFrictionCurve fwd = pw->ForwardFriction();
    fwd.asymptoteValue = 0.5f;
    fwd.extremumSlip = 0.4f;
    fwd.asymptoteSlip = 0.8f;
    // This is the grip at slip 1. The physics step later divides it by slip for the rear wheel,
    // starting again from bikeSetting.stiffness, so the loss doesn't build up.
    fwd.stiffness = bikeSetting.stiffness;
    pw->SetForwardFriction(fwd);
    engine::WheelFrictionCurve side = pw->SidewaysFriction();
    side.asymptoteValue = 0.75f;
    side.extremumSlip = 0.2f;
    side.asymptoteSlip = 0.5f;
    side.stiffness = bikeSetting.stiffness;
    pw->SetSidewaysFriction(side);
  }
}

// --- gears ---------------------------------------------------------------------------

void BikeControl::ShiftUp() {
  float now = Now();
  // shiftDelay is the scene time before which no shift is accepted. A shift up blocks both
  // directions for a second, a shift down for a tenth.
  if (now < shiftDelay) return;
  if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
  if (bikeSounds.switchGear) bikeSounds.switchGear->Play();
  // Neutral has no index of its own: it is gear 0 with NeutralGear set, while gear 0 without the
  // flag is reverse. Shifting up by hand from reverse therefore goes 0, then 0 with the flag, then
  // 1, and ShiftDown walks the same path back.
  if (!bikeSetting.automaticGear && currentGear == 0) {
    if (!NeutralGear) {
      NeutralGear = true;
    } else {
      currentGear = 1;
      NeutralGear = false;
    }
  } else {
    currentGear += 1;
  }
  shiftDelay = now + 1.0f;
  shiftTime = 1.0f;
}

void BikeControl::ShiftDown() {
  float now = Now();
  if (now < shiftDelay) return;
  // Already in reverse, the lowest position. Neutral passes, since it can still drop to reverse.
  if (currentGear <= 0 && !NeutralGear) return;
  if (bikeSounds.switchGear) bikeSounds.switchGear->Play();
  if (bikeSetting.automaticGear) {
    currentGear -= 1;
  } else if (currentGear == 0) {
    NeutralGear = false;
  } else if (currentGear == 1) {
    if (!NeutralGear) {
      currentGear = 0;
      NeutralGear = true;
    }
  } else {
    currentGear -= 1;
  }
  shiftTime = 2.0f;
  shiftDelay = now + 0.1f;
}

void BikeControl::HandleBikeSounds(bool mute) {
  for (auto* s : {&bikeSounds.IdleEngine, &bikeSounds.LowEngine, &bikeSounds.HighEngine, &bikeSounds.lowCrash,
                  &bikeSounds.nitro, &bikeSounds.switchGear})
    if (*s) (*s)->SetMute(mute);
}

// --- every frame -----------------------------------------------------------------------

void BikeControl::ResetBike() {
  engine::Rigidbody* rbc = myRigidbody.get();
  engine::PhysicsBody* body = rbc ? rbc->body() : nullptr;
  if (!body) return;
  float roll = node().eulerAngles().z;
  // Roll is read as 0 to 360, so the test covers lying on either side or upside down: 90 and 270
  // count, while 330, a lean of 30 the other way, does not.
  if (speed < 5.0f && !body->IsKinematic() && roll < 300.0f && roll > 60.0f) {
    resetTime += static_cast<float>(world().clock().deltaTime);
    if (resetTime > 2.0f) {
      float heading = node().eulerAngles().y;
      // Only the heading survives, so pitch and roll are both cleared. The lift of 3 gives the
      // vehicle room to come down on its wheels.
      rbc->Teleport(node().position() + glm::vec3(0, 3, 0), m::Euler(0, heading, 0));
      resetTime = 0.0f;
    }
  }
}

void BikeControl::OnFrame() {
  const float dt = static_cast<float>(world().clock().deltaTime);
  auto* input = world().service<engine::InputRig>();
  if (activeControl && !bikeSetting.automaticGear && input) {
    if (input->GetKeyDown(engine::keys::PageUp)) ShiftUp();
    if (input->GetKeyDown(engine::keys::PageDown)) ShiftDown();
  }
  ResetBike();

  // The model's lean follows the steering with the sign reversed, then is scaled by speed up to
  // 100. With maxSteerAngle 30 and maxTurn 1, full steering at speed 50 eases steer2 towards -30
  // and MotorRotation towards -15.
  steer2 = m::LerpAngle(steer2, -steer * bikeSetting.maxSteerAngle, dt * 10.0f);
  MotorRotation = m::LerpAngle(MotorRotation, steer2 * bikeSetting.maxTurn * m::Clamp(speed / 100.0f, 0.0f, 1.0f),
                               dt * 5.0f);

  if (engine::Node* steerNode = NodeOf(bikeSetting.bikeSteer)) {
    float frontSteer = 0.0f;
    if (!wheels.empty() && wheels[0].collider && wheels[0].collider->wheel())
      frontSteer = wheels[0].collider->wheel()->SteerAngle();
    // Built from the resting rotation saved in OnCreate, so the steering angle replaces the last
    // one rather than adding to it.
    steerNode->SetLocalRotation(SteerRotation * m::Euler(0, frontSteer, 0));
  }

  engine::Node* body = NodeOf(bikeSetting.MainBody);
  if (crash) {
    if (body) body->SetLocalRotation(glm::quat(1, 0, 0, 0));
    return;
  }

  float roll = node().eulerAngles().z;
  flipRotate = (roll > 90.0f && roll < 270.0f) ? 180.0f : 0.0f;

  // Clamped before this frame's change, so the angle can pass maxWheelie by one frame's growth
  // until the next frame trims it.
  Wheelie = m::Clamp(Wheelie, 0.0f, bikeSetting.maxWheelie);
  if (shifting) {
    // speed > 50 while nitro fires, so the division is safe.
    Wheelie += bikeSetting.speedWheelie * dt / (std::max(speed, 1.0f) / 50.0f);
  } else {
    // MoveTowards ends exactly on 0, which the physics step relies on: it compares Wheelie with 0
    // before counting the front wheel as grounded.
    Wheelie = m::MoveTowards(Wheelie, 0.0f, bikeSetting.speedWheelie * 2.0f * dt * 1.3f);
  }

  float localRoll = node().localEulerAngles().z;
  // Subtracting the local roll cancels the vehicle's own roll, so the model shows just the lean
  // from MotorRotation, on top of the wheelie pitch.
  deltaRotation1 = m::Euler(-Wheelie, 0, flipRotate - localRoll + MotorRotation);
  if (body) body->SetLocalRotation(deltaRotation1);
}

// Step 9's upright keeping, once per physics step rather than once per frame: a frame
// rate that turns the body more or less often than the physics steps it would change
// the ride (a slow phone would climb a side slope differently).
void BikeControl::KeepUpright() {
  if (crash) return;
  engine::Rigidbody* rbc = myRigidbody.get();
  if (!rbc || !rbc->body()) return;
  float roll = node().eulerAngles().z;
  // An overturned vehicle is levelled upside down instead of being swung through half a turn. With
  // equal local and world roll, 170 gives a correction of 10, not -170; 10 gives -10. Getting back
  // on the wheels is left to ResetBike.
  float flip = (roll > 90.0f && roll < 270.0f) ? 180.0f : 0.0f;
  deltaRotation2 = m::Euler(0, 0, flip - node().localEulerAngles().z);
  // Turned about the centre of mass with its velocities kept: cancelling the roll must
  // not shift the mass sideways (a teleport about the origin would, by the centre of
  // mass's drop below it).
  rbc->MoveRotation(node().rotation() * deltaRotation2);
}

// --- every physics step ----------------------------------------------------------------------

void BikeControl::ReadInput() {
  auto* input = world().service<engine::InputRig>();
  if (!activeControl) {
    accel = 0.0f;
    steer = 0.0f;
    shift = false;
    brake = false;
    return;
  }
  if (controlMode == ControlMode::simple) {
    accel = 0.0f;
    shift = false;
    brake = false;
    if (crash) {
      steer = 0.0f;
    } else if (input) {
      // The change is per physics step, not per second: from centre to full steering takes 10
      // steps here, and 15 at the 0.07 used for the on-screen controls.
      steer = m::MoveTowards(steer, input->GetAxis("Horizontal"), 0.1f);
      accel = input->GetAxis("Vertical");
      brake = input->GetButton("Jump");
      shift = input->GetKey(engine::keys::LeftShift) || input->GetKey(engine::keys::RightShift);
    }
  } else {
    // Forward wins when both pedals are held. Brake and shift aren't touched in this mode because
    // the on-screen controls write them directly, so clearing them here would lose a held button.
    accel = accelFwd != 0.0f ? accelFwd : accelBack;
    steer = m::MoveTowards(steer, steerAmount, 0.07f);
  }
}

void BikeControl::AutomaticGears() {
  if (!bikeSetting.automaticGear) return;
  // Changes between first and reverse wait until the vehicle is slow, under 5 going up and under 1
  // going down. Until then negative throttle in first gear acts as a brake. The engine speed rule
  // for shifting down starts at gear 2, so it can't fall into reverse.
  if (currentGear == 0 && accel > 0.0f) {
    if (speed < 5.0f) ShiftUp();
  } else if (currentGear == 1 && accel < 0.0f) {
    if (speed < 1.0f) ShiftDown();
  } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0.0f && speed > 10.0f && !brake) {
    ShiftUp();
  } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
    ShiftDown();
  }
}

// The nitro charge runs once per physics step, so it drains at 10 and refills at 5 per
// second of physics time.
void BikeControl::Nitro(float dt) {
  if (shift && currentGear >= 2 && speed > 50.0f && shifmotor) {
    shifting = true;
    // Running empty locks the nitro out, even with the button held, until the charge is above 20
    // again, a little over 4 seconds at 5 per second. Letting go before it is empty leaves it
    // ready at once.
    if (powerShift == 0.0f) shifmotor = false;
    powerShift = m::MoveTowards(powerShift, 0.0f, dt * 10.0f);
    curTorque = powerShift > 0.0f ? bikeSetting.shiftPower : bikeSetting.bikePower;
  } else {
    shifting = false;
    if (powerShift > 20.0f) shifmotor = true;
    powerShift = m::MoveTowards(powerShift, 100.0f, dt * 5.0f);
    curTorque = bikeSetting.bikePower;
  }
  if (effects.nitro) effects.nitro(shifting);
}

void BikeControl::OnPhysicsStep() {
  const float dt = static_cast<float>(world().clock().fixedDeltaTime);
  engine::Rigidbody* rbc = myRigidbody.get();
  engine::PhysicsBody* rb = rbc ? rbc->body() : nullptr;
  if (!rb) return;

  // 1. speed, 2. constraints and centre of mass
  speed = glm::length(rb->LinearVelocity()) * 2.7f;
  // The centre of mass is set once, at the end of the step: each change rebuilds the
  // body, and in the air it would change twice every step.
  glm::vec3 centre = crash ? glm::vec3(0.0f) : bikeSetting.shiftCentre;
  // Roll is frozen while riding so contacts can't tip the vehicle over; a crash releases it.
  if (crash) rb->SetFreezeRotation({});
  else rb->SetFreezeRotation({false, false, true});

  ReadInput();                                     // 3
  if (effects.brakeLights) effects.brakeLights();  // 4
  AutomaticGears();                                // 5

  // 6. direction
  if (speed < 1.0f) Backward = true;
  // Backward is set once the vehicle has nearly stopped and lasts while gear 0 stays in. It turns
  // reverse throttle positive, so the wheel code below drives instead of braking, and a negative
  // reverse ratio makes the torque point backwards. With a ratio of -10 the flip applies below
  // speed 100.
  if (currentGear == 0 && Backward) {
    if (speed < -10.0f * GearRatio(bikeSetting, 0)) accel = -accel;
  } else {
    Backward = false;
  }

  // 7.
  wantedRPM = 5500.0f * accel * 0.1f + wantedRPM * 0.9f;

  // 8. per wheel
  float rpm = 0.0f;
  int driveWheels = 0;
  bool anyContact = false;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    WheelComponent& w = wheels[i];
    engine::PhysicsWheel* pw = w.collider ? w.collider->wheel() : nullptr;
    if (!pw) continue;
    const bool front = i == 0;

    if (w.drive) {  // a. engine feedback
      // In neutral the engine answers to the throttle alone; otherwise it follows the turning
      // wheel, except when braking in the lowest gears.
      if (NeutralGear) rpm += bikeSetting.idleRPM * 2.0f * accel;
      else if (brake && currentGear <= 1) rpm += accel * bikeSetting.idleRPM;
      else rpm += pw->Rpm();
      ++driveWheels;
    }

    // b. physics wheel on, or the visible wheel collides while crashed
    w.collider->SetEnabled(!crash);
    SetVisibleWheelCollider(w.wheel, crash);

    // c. braking and slip
    if (!brake && accel > 0.0f) {
      pw->SetBrakeTorque(0.0f);
      slip = m::Lerp(slip, 1.0f, 0.02f);
      // Remembers the angle from the last unbraked step. The braking branches put it back, so the
      // spin added in step f doesn't build up and the model looks locked.
      w_rotate = w.rotation;
    } else if (!brake && accel == 0.0f) {
      pw->SetBrakeTorque(3000.0f);
      slip = m::Lerp(slip, 1.0f, 0.02f);
      w_rotate = w.rotation;
    } else if (brake && accel >= 0.0f && front) {
      // front wheel: left alone
    } else if (brake && accel > 0.0f && !front) {
      slip = m::Lerp(slip, bikeSetting.slipBrake, accel * 0.01f);
      wantedRPM = 0.0f;
      pw->SetBrakeTorque(bikeSetting.brakePower);
      w.rotation = w_rotate;
    } else {
      // Grip returns slowly while still moving, so a slide outlasts the braking that began it.
      // Negative throttle lands here too, with or without the brake.
      slip = m::Lerp(slip, 1.0f, speed > 1.0f ? 0.002f : 0.02f);
      wantedRPM = 0.0f;
      pw->SetBrakeTorque(bikeSetting.brakePower);
      w.rotation = w_rotate;
    }

    // d. a braking rear wheel loses grip and slides
    if (!front && slip > 0.0f) {
      engine::WheelFrictionCurve fwd = pw->ForwardFriction();
      // A slip of 2 halves the grip and 1 restores it in full; the check above keeps the divisor
      // positive.
      fwd.stiffness = bikeSetting.stiffness / slip;
      pw->SetForwardFriction(fwd);
      engine::WheelFrictionCurve side = pw->SidewaysFriction();
      side.stiffness = bikeSetting.stiffness / slip;
      pw->SetSidewaysFriction(side);
    }

    // Tied to the drive wheel so the charge moves once per step. A second drive wheel would drain
    // and refill it twice as fast.
    if (w.drive) Nitro(dt);  // e.

    // f. visible spin
    w.rotation = m::Repeat(w.rotation + dt * pw->Rpm() * 360.0f / 60.0f, 360.0f);
    if (engine::Node* wn = NodeOf(w.wheel)) wn->SetLocalRotation(m::Euler(w.rotation, 0, 0));

    // g. ground contact
    bool touching = pw->IsGrounded();
    anyContact = anyContact || touching;
    // During a wheelie the front wheel is treated as off the ground even if its collider still
    // touches. anyContact keeps the raw result, so the airborne handling below needs both wheels
    // off.
    bool counts = touching && (!front || Wheelie == 0.0f);
    if (counts) {
      grounded = true;
      rb->SetAngularDrag(crash ? 0.0f : 4.0f);
    } else {
      grounded = false;
    }
    if (effects.wheelContact) effects.wheelContact(w, counts);
  }
  if (!anyContact) {
    centre = {0.0f, 0.2f, 0.0f};
    rb->SetAngularDrag(0.0f);
    rb->AddForce({0.0f, -10000.0f, 0.0f});
  }
  rb->SetCenterOfMass(centre);

  // 9. engine speed
  if (driveWheels > 1) rpm /= static_cast<float>(driveWheels);
  // Moves a twentieth of the way per step: from 1000 with a target of 3000 it reaches 1100. The
  // absolute value keeps engine speed positive in reverse.
  motorRPM = 0.95f * motorRPM + 0.05f * std::fabs(rpm * GearRatio(bikeSetting, currentGear));
  // Falls back to 5200 instead of holding 5500, so the engine speed bounces at its limit.
  if (motorRPM > 5500.0f) motorRPM = 5200.0f;

  // 10. torque
  int index = std::clamp(static_cast<int>(motorRPM / efficiencyTableStep), 0, 21);
  float torque = curTorque * GearRatio(bikeSetting, currentGear) * efficiencyTable[static_cast<std::size_t>(index)];

  // 11. motor torque, speed limiter and steering
  for (WheelComponent& w : wheels) {
    engine::PhysicsWheel* pw = w.collider ? w.collider->wheel() : nullptr;
    if (!pw) continue;
    if (w.drive) {
      // Throttle sets a wheel speed to reach, and the motor pushes only below it. At full throttle
      // wantedRPM climbs from 0 to 550 in the first step and settles near 5500; braking zeroes it,
      // cutting the drive in the same step.
      if (std::fabs(pw->Rpm()) > std::fabs(wantedRPM)) {
        pw->SetMotorTorque(0.0f);
      } else {
        float current = pw->MotorTorque();
        if (brake || accel == 0.0f || NeutralGear) {
          pw->SetMotorTorque(0.0f);
        } else if ((speed < bikeSetting.LimitForwardSpeed && currentGear > 0) ||
                   (speed < bikeSetting.LimitBackwardSpeed && currentGear == 0)) {
          // Torque builds up over steps: 1, 1.9, then 2.71 times the base value, levelling off
          // near 10 times if nothing clears it.
          pw->SetMotorTorque(torque + current * 0.9f);
        } else {
          pw->SetMotorTorque(0.0f);
          // Must come after the wheel loop above, which has just released the brake for an open
          // throttle.
          pw->SetBrakeTorque(2000.0f);
        }
      }
    }
    float limit = bikeSetting.maxSteerAngle;
    // The steering limit doubles as the speed at which steering starts to narrow. With
    // maxSteerAngle 30, the full 30 degrees are available up to speed 30, 15 at speed 60, and
    // never less than 1. The inner max keeps the clamp's bounds in order for limits under 1.
    pw->SetSteerAngle(steer * w.maxSteer / m::Clamp(speed / limit, 1.0f, std::max(1.0f, limit)));
  }

  if (effects.engineSound) effects.engineSound();  // 12
  // Runs last because it turns the body about its centre of mass, which this step has just set.
  KeepUpright();
}

}  // namespace game
