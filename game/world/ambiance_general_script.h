#pragma once
// The settings record of a marked trigger volume of the course. Its flags say what the
// volume does to the player's vehicle; the vehicle's rules (PlayerGeneralScript) read
// them in a fixed order when the vehicle enters or leaves. A volume may carry several
// flags; the rules decide which act. By itself the record only measures its distance
// to the finish when asked to.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/scene_event.h"
#include "engine/core/weak_ref.h"
#include "engine/render/material.h"

namespace engine {
class Object;
}

namespace game {

class AmbianceGeneralScript : public engine::Component, public engine::Inspectable {
public:
  engine::SceneEvent startAction;  // invoked by an activateTrack volume
  bool booster = false;            // speeds the vehicle up and performs a stunt
  bool boostNDrag = false;         // boost, then ease the drag to 0.15
  bool checkPoint = false;         // booster effect with sound (not the checkpoint tag)
  bool addForce = false;           // speed pad, off for a while after use
  bool sparkParticles = false;     // the sparkle effect for 2 seconds
  bool calculateDistance = false;  // endPointDistance measured to the finish
  bool camAngle = false;           // ease the follow camera's angle to `angle`
  bool fixDrag = false;            // drag set to targetDrag
  bool handleDrag = false;         // drag eased to targetDrag
  bool normalizeDrag = false;      // the base drag back
  bool dragNnormal = false;        // drag 1.5 for 1 second, then the base drag
  bool switchCam = false;          // ends the final checks without further effect
  bool activateTrack = false;      // invokes startAction
  bool changeShader = false;       // objToChangeShader get transparentMat on entry
  bool forceStunt = false;         // a stunt and a boost
  bool targetDragNnormal = false;  // drag targetDrag for dragDuration seconds, then the base drag
  bool handleSteer = false;        // the vehicle's steering limits
  bool normalShader = false;       // objToChangeShader get normalMat back on exit
  bool temp = false;               // busy: sound or voice played, pad switched off
  bool splinePath = false;         // the vehicle's path projector onto splineComputer
  float force = 0.0f;              // velocity factor; for handleSteer the maximum steering angle
  float dragDuration = 0.5f;       // seconds of a drag ease or hold; for handleSteer the maximum turn
  std::vector<engine::WeakRef<engine::Object>> objToChangeShader;
  std::vector<engine::Material> transparentMat;
  std::vector<engine::Material> normalMat;
  engine::WeakRef<engine::Object> splineComputer;  // an object carrying the path
  float angle = 0.0f;              // camera angle for camAngle, degrees
  float targetDrag = 1.5f;
  float endPointDistance = 0.0f;   // to the finish; a scene value unless calculateDistance

  // With calculateDistance: endPointDistance = straight-line distance from the volume to
  // the finish's reference point (completePos of the gameplay controller's finish
  // object). The level is built before the finish is put in its place, so this runs at
  // the first frame and again when a booster uses the value.
  void UpdateEndPointDistance();
  void OnStart() override;

  std::string InspectName() const override { return "AmbianceGeneralScript"; }
  void Inspect(nlohmann::json& out) const override;
};

}  // namespace game
