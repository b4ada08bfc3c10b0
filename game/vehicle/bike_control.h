#pragma once
// The vehicle controller: turns the player's input into motion on two physics wheels
// (front steers, rear drives). Gears, engine speed and torque, braking and sliding,
// steering, nitro, the body's lean and wheelie, upright keeping and tip-over recovery.
// The same controller drives two- and four-wheeled bodies: only a front and a rear
// wheel are simulated and the body is held upright here.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"

namespace engine {
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace game {

using ObjectRef = engine::WeakRef<engine::Object>;

enum class ControlMode { simple = 1, touch = 2 };

struct ConnectWheel {
  ObjectRef wheelFront, wheelBack, AxleFront, AxleBack;
};

struct WheelSetting {
  float Radius = 0.3f;
  float Weight = 1000.0f;
  float Distance = 0.2f;  // suspension travel
};

struct BikeWheels {
  ConnectWheel wheels;
  WheelSetting setting;
};

struct BikeLights {
  std::vector<ObjectRef> brakeLights;
};

struct BikeSounds {
  engine::AudioSourcePtr IdleEngine, LowEngine, HighEngine, lowCrash, nitro, switchGear;
};

struct BikeParticles {
  engine::Template brakeParticle;  // the wheel-contact effect
  ObjectRef shiftParticle1, shiftParticle2;
};

// A surface the wheels can touch, matched by the ground collider's tag.
struct HitGround {
  std::string tag = "street";
  bool grounded = false;  // throws material at any speed (dirt, sand)
  engine::AudioClipPtr brakeSound, groundSound;
  glm::vec4 brakeColor{0.8f, 0.8f, 0.8f, 0.6f};  // the particles' colour on this surface
};

struct BikeSetting {
  bool showNormalGizmos = false;
  std::vector<HitGround> hitGround;
  ObjectRef bikerMan;
  std::vector<ObjectRef> cameraSwitchView;
  ObjectRef MainBody;
  ObjectRef bikeSteer;
  float maxWheelie = 40.0f;  // degrees
  float speedWheelie = 30.0f;
  float slipBrake = 3.0f;
  float springs = 35000.0f;
  float dampers = 4000.0f;
  float bikePower = 120.0f;
  float shiftPower = 150.0f;
  float brakePower = 8000.0f;
  glm::vec3 shiftCentre{0.0f, -0.6f, 0.0f};
  float maxSteerAngle = 30.0f;
  float maxTurn = 1.5f;
  float shiftDownRPM = 1500.0f;
  float shiftUpRPM = 4000.0f;
  float idleRPM = 700.0f;
  float stiffness = 1.0f;
  bool automaticGear = true;
  std::vector<float> gears{-10.0f, 9.0f, 6.0f, 4.5f, 3.0f, 2.5f};  // [0] is reverse
  float LimitBackwardSpeed = 60.0f;
  float LimitForwardSpeed = 220.0f;
};

struct WheelComponent {
  ObjectRef wheel;
  ObjectRef axle;
  engine::WeakRef<engine::WheelCollider> collider;
  glm::vec3 startPos{0.0f};
  float rotation = 0.0f;  // visible spin, degrees
  float maxSteer = 0.0f;  // degrees
  bool drive = false;
};

class BikeControl : public engine::Component {
public:
  ControlMode controlMode = ControlMode::simple;
  bool activeControl = false;
  BikeWheels bikeWheels;
  BikeLights bikeLights;
  BikeSounds bikeSounds;
  BikeParticles bikeParticles;
  std::array<ObjectRef, 4> Particle;
  BikeSetting bikeSetting;

  glm::quat SteerRotation{1, 0, 0, 0};
  bool grounded = true;
  float MotorRotation = 0.0f;
  bool crash = false;
  float steer = 0.0f;
  bool brake = false;
  float slip = 0.0f;
  bool Backward = false;
  float steer2 = 0.0f;
  float accel = 0.0f;
  bool shifmotor = false;
  float curTorque = 100.0f;
  float powerShift = 100.0f;
  bool shift = false;
  float flipRotate = 0.0f;
  float speed = 0.0f;  // metres per second × 2.7
  std::array<float, 22> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                        0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
  float efficiencyTableStep = 250.0f;
  float shiftDelay = 0.0f;  // seconds since the level was loaded
  float Pitch = 0.0f, PitchDelay = 0.0f, shiftTime = 0.0f;
  int currentGear = 0;
  bool NeutralGear = true;
  float motorRPM = 0.0f;
  float wantedRPM = 0.0f;
  float w_rotate = 0.0f;
  engine::WeakRef<engine::Rigidbody> myRigidbody;
  bool shifting = false;
  float Wheelie = 0.0f;
  glm::quat deltaRotation1{1, 0, 0, 0}, deltaRotation2{1, 0, 0, 0};
  float accelFwd = 0.0f, accelBack = 0.0f, steerAmount = 0.0f;  // pushed by on-screen controls
  std::vector<WheelComponent> wheels;  // [0] front, [1] rear
  float resetTime = 0.0f;

  // Effect hooks, filled by the vehicle effects component (sound layers, lights,
  // particles, axles). Each may be empty.
  struct EffectHooks {
    std::function<void()> brakeLights;                            // physics step 4
    std::function<void(WheelComponent&, bool contact)> wheelContact;  // step 8g, per wheel
    std::function<void(bool firing)> nitro;                       // step 8e
    std::function<void()> engineSound;                            // step 12
  } effects;

  void ShiftUp();
  void ShiftDown();
  void HandleBikeSounds(bool mute);
  void ResetBike();
  WheelComponent SetWheelComponent(const ObjectRef& wheel, const ObjectRef& axle, bool drive, float maxSteer);

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

private:
  float Now() const;
  void ReadInput();
  void AutomaticGears();
  void Nitro(float dt);
  void KeepUpright();
};

}  // namespace game
