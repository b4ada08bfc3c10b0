#pragma once
// The rules on the player's vehicle: turns its contacts with the course's trigger
// volumes into game events (checkpoints, boosters with stunt poses, speed pads, drag,
// steering, camera-angle, see-through and path volumes, scene events, the finish and
// falls) and holds the vehicle's health and the objects the gameplay controller uses.
//
// Each trigger entry starts its own run of the entry routine; runs proceed side by
// side and share the vehicle's busy flag, each volume's busy flag and the drag (the
// last writer wins). Waits are game time.
#include <string>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/routine.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/play_links.h"
#include "game/vehicle/stunt_links.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace game {

class AmbianceGeneralScript;
class BikeCamera;
class BikeControl;
class CourseHost;

class PlayerGeneralScript : public engine::Component, public StuntEndListener, public engine::Inspectable {
public:
  engine::WeakRef<BikeControl> bikeControl;      // on the same object
  int health = 3;                                // put-backs left; 10000 when immortal
  bool immortal = false;
  engine::WeakRef<engine::Rigidbody> rb;         // the vehicle's body, taken when created
  float drag = 0.0f;                             // the base drag: the body's drag when created
  engine::WeakRef<engine::Object> camTarget;     // second target of the follow camera
  engine::WeakRef<engine::Object> allAudio;      // parent of the vehicle's sound sources
  engine::WeakRef<engine::Object> sparkleParticle;
  engine::WeakRef<engine::Object> nitro;
  bool temp = false;  // busy: while a booster runs, and for good once the finish is reached

  // End of a stunt: the reposition button back unless the run is over; the sparkle
  // hidden; while the run goes on, the follow view back and the stunt flags cleared.
  void StuntDoneNow() override;
  // Eases the follow camera's Angle from startVal to endVal over `seconds`, landing on
  // endVal exactly.
  engine::Routine CamAngle(engine::WeakRef<BikeCamera> camera, float seconds, float startVal, float endVal);

  // The run this vehicle rides in (its world's course host), or null.
  CourseHost* host() const;

  void OnCreate() override;
  void OnTriggerEnter(engine::ColliderComponent& other) override;
  void OnTriggerExit(engine::ColliderComponent& other) override;

  // The last entry-routine steps taken, newest last (dumps and tests follow a stunt).
  const std::string& lastAction() const { return lastAction_; }
  int stuntPoses() const { return stuntPoses_; }

  std::string InspectName() const override { return "PlayerGeneralScript"; }
  void Inspect(nlohmann::json& out) const override;

private:
  engine::Routine TriggereEnterFun(engine::WeakRef<engine::ColliderComponent> other);
  // Returns false when the rider has no animator (the pose is skipped).
  bool StuntPose(AmbianceGeneralScript* volume);
  bool RiderHasAnimator() const;
  void ScaleVelocity(float k);
  void SetDrag(float d);
  float CurrentDrag() const;
  void SetSwitch(int view);
  void BoostFlash();
  void ShowBoostParticle(bool on);
  void Note(std::string action);
  std::string lastAction_;
  int stuntPoses_ = 0;
};

// Puts the rules on a vehicle template's root (with its camera target, nitro and
// sparkle objects when it has them) and points the rider's stunt handlers at them.
PlayerGeneralScript& AddPlayerRules(engine::Object& vehicleRoot, int health, bool immortal = false);

}  // namespace game
