#pragma once
// What the vehicle's components and the course rules ask of the run they belong to:
// paying and marking stunts, the checkpoint, a fall, the finish, and the few objects of
// the run they show or steer. The gameplay controller implements it and provides it as
// a world service while it lives; without one (the test track, a bare test world) the
// callers skip the call.
#include <string>

#include "engine/core/weak_ref.h"
#include "engine/core/world.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace game {

class BikeControl;

class CourseHost {
public:
  virtual ~CourseHost() = default;

  // --- the run ------------------------------------------------------------------------
  virtual bool runOver() const = 0;              // the level ended (finished or failed)
  virtual BikeControl* player() const = 0;       // the vehicle's controller, may be null
  virtual engine::Object* rider() const = 0;     // the rider, may be null
  virtual engine::Object* followCamera() const = 0;  // the follow camera's object
  virtual engine::Object* finishObject() const = 0;  // carries the finish record

  // --- stunts: a stunt runs from its booster to its end; "close" once its camera is on
  virtual bool stuntRunning() const = 0;
  virtual bool stuntClose() const = 0;
  virtual void MarkStunt() = 0;       // a booster started a stunt
  virtual void MarkStuntClose() = 0;  // the stunt camera reached its view
  virtual void ClearStunt() = 0;      // the stunt ended
  virtual void PayStunt(int coins) = 0;
  virtual void SetNitroHeld(bool held) = 0;  // the nitro key

  // --- the course ---------------------------------------------------------------------
  virtual void SetCheckpoint(engine::Object* checkpoint) = 0;  // where a fall puts the vehicle back
  virtual void ReportFall() = 0;    // water or a fall volume
  virtual void ReachFinish() = 0;   // the finish volume
  virtual void ShowMessage(std::string message) = 0;
  virtual void CutsceneEnded() = 0;
  virtual void ShowCutsceneFade() = 0;
  virtual void ShowReposition(bool shown) = 0;     // the reposition button
  virtual void ShowBoostParticle(bool shown) = 0;  // the boost effect behind the vehicle
  virtual void FlashScreen() = 0;                  // the boost's screen effect
  // Eases the body's drag from `from` to `to` over `seconds` of game time.
  virtual void EaseDrag(engine::WeakRef<engine::Rigidbody> body, float seconds, float from, float to) = 0;
};

// The running course's host in `world`, or null.
inline CourseHost* FindCourseHost(const engine::World& world) { return world.service<CourseHost>(); }

}  // namespace game
