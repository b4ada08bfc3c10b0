#pragma once
// What the gameplay controller needs from components that other parts of the game put
// on the vehicle, the follow camera, the finish object and the distance tracker. Each
// of those components implements its link; the controller finds it on the object with
// FindLink and skips a missing one. This keeps the controller free of the course and
// camera code.
#include "engine/core/object.h"

namespace game {

// The rules on the player's vehicle (checkpoints, health, its sound and nitro objects).
class VehicleRulesLink {
public:
  virtual ~VehicleRulesLink() = default;
  virtual int health() const = 0;  // put-backs left; may go below 0
  virtual void SetHealth(int health) = 0;
  virtual engine::Object* camTarget() const = 0;  // the follow camera's second target
  // Mutes or unmutes every audio source on the children of the vehicle's allAudio object.
  virtual void SetAudioMuted(bool mute) = 0;
  virtual engine::Object* nitro() const = 0;      // the nitro effect, may be null
  // Hands the level's path (an object carrying the path) to the vehicle's path
  // projector, for the distance tracker.
  virtual void FollowPath(engine::Object* path) = 0;
};

// The follow camera.
class FollowCameraLink {
public:
  virtual ~FollowCameraLink() = default;
  virtual void SetTargets(engine::Object* target, engine::Object* target2) = 0;
  virtual float maximumFOV() const = 0;  // degrees: 60 normally, 90 boosting
  virtual void SetMaximumFOV(float degrees) = 0;
  virtual void SetSwitch(int view) = 0;  // the finish's stunt views 1 and 3
  // The "Shader" trigger of the camera's animation, and the two screen filters
  // (radial blur, linear-light blend) on the camera's object.
  virtual void TriggerShader() = 0;
  virtual void SetScreenFilters(bool on) = 0;
};

// The finish object's display (celebration, particles, materials, the victory pose).
class FinishLink {
public:
  virtual ~FinishLink() = default;
  virtual void EnableFinishAnimation() = 0;  // finishObjMat switched on
  virtual void ApplyFinishMaterials() = 0;   // mats onto every renderer of containers
  virtual void ShowParticle() = 0;
  virtual void ShowCelebration() = 0;
  virtual void SetVictory(int pose) = 0;     // 1 or 2
};

// The level's distance tracker.
class DistanceLink {
public:
  virtual ~DistanceLink() = default;
  virtual void SetCalculate(bool measure) = 0;  // measure without a path
};

// The first live component of `object` that implements `Link`, or null.
template <class Link>
Link* FindLink(const engine::Object* object) {
  if (!object || !object->alive()) return nullptr;
  for (const auto& c : object->components())
    if (auto* link = dynamic_cast<Link*>(c.get()); link && c->alive()) return link;
  return nullptr;
}

}  // namespace game
