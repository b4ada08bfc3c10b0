#pragma once
// The rider: a jointed figure made of primitives (hips, spine, head, upper and lower
// arms and legs, hands and feet) with its animator, and the animation controller all
// riders share: riding blended with the lean, an airborne pose, and three stunt clips
// (poses 1 to 3), each ending in exactly one paying call.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/anim/animator.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

struct RiderLook {
  glm::vec4 suit{0.15f, 0.35f, 0.85f, 1.0f};
  glm::vec4 helmet{0.95f, 0.95f, 0.95f, 1.0f};
  glm::vec4 gear{0.1f, 0.1f, 0.12f, 1.0f};   // gloves and boots
  glm::vec4 skin{0.85f, 0.65f, 0.5f, 1.0f};
};

// Joint paths below the rider's root, as the clips name them.
namespace rider_joint {
inline constexpr const char* kHips = "Hips";
inline constexpr const char* kSpine = "Hips/Spine";
inline constexpr const char* kHead = "Hips/Spine/Head";
inline constexpr const char* kUpperArmL = "Hips/Spine/UpperArmL";
inline constexpr const char* kLowerArmL = "Hips/Spine/UpperArmL/LowerArmL";
inline constexpr const char* kHandL = "Hips/Spine/UpperArmL/LowerArmL/HandL";
inline constexpr const char* kUpperArmR = "Hips/Spine/UpperArmR";
inline constexpr const char* kLowerArmR = "Hips/Spine/UpperArmR/LowerArmR";
inline constexpr const char* kHandR = "Hips/Spine/UpperArmR/LowerArmR/HandR";
inline constexpr const char* kUpperLegL = "Hips/UpperLegL";
inline constexpr const char* kLowerLegL = "Hips/UpperLegL/LowerLegL";
inline constexpr const char* kFootL = "Hips/UpperLegL/LowerLegL/FootL";
inline constexpr const char* kUpperLegR = "Hips/UpperLegR";
inline constexpr const char* kLowerLegR = "Hips/UpperLegR/LowerLegR";
inline constexpr const char* kFootR = "Hips/UpperLegR/LowerLegR/FootR";
}  // namespace rider_joint

// The stunt clips' ends: pose 1 and 3 pay a single stunt, pose 2 a double one.
inline constexpr const char* kStuntEndCalls[3] = {"StuntDoneNow", "StuntDoneNowDouble", "AnimationEnded"};

// The shared controller: parameters "speed", "right" (floats), "grounded" (bool),
// "Stunt" (int); states "Ride", "Air", "Stunt1".."Stunt3".
std::shared_ptr<const engine::AnimatorController> RiderController();

// Builds the figure under `parent` with its root at `seat` (the root is named
// "BikerMan"); adds the Animator with the shared controller and its IK chains, and a
// kinematic body with a switched-off collider on each limb for the ragdoll.
engine::Object& BuildRider(engine::World& world, engine::Object& parent, glm::vec3 seat, const RiderLook& look = {});

// Puts a rider on a vehicle: the figure on `body` at `seat`, its BikeAnimation (hands and
// feet on the four grip objects, in IKPointsClass order: right hand, left hand, right
// foot, left foot) and the PerformingStunt handlers. Returns the rider's root, the
// vehicle's bikerMan.
struct RiderGrips {
  engine::Object* rightHand = nullptr;
  engine::Object* leftHand = nullptr;
  engine::Object* rightFoot = nullptr;
  engine::Object* leftFoot = nullptr;
};
engine::Object& AttachRider(engine::World& world, engine::Object& vehicle, engine::Object& body, glm::vec3 seat,
                            const RiderGrips& grips, const RiderLook& look = {});

}  // namespace game
