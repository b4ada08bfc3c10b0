/*
 * Builds the rider as a tree of joint objects and, in code, the clips and state machine that move
 * it. Poses are maps from joint path to rotation; Clip and Stunt turn them into keyframes, and
 * MakeController links the clips into states. BuildRider names its objects so that their paths
 * match rider_joint, which the clips and the IK chains both use, so renaming or re-parenting a
 * joint means changing both places. AttachRider then adds the components that drive the animator
 * and answer the stunt clips' closing calls.
 */
#include "game/vehicle/rider.h"

#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/vehicle/bike_animation.h"
#include "game/pieces/course_pieces.h"
#include "game/vehicle/performing_stunt.h"

namespace game {

namespace {
namespace j = rider_joint;
namespace m = engine::math;

// Bone lengths, metres.
constexpr float kSpineLen = 0.44f;
// Each length sizes a drawn limb and also places the next joint at its end, so changing it here
// keeps the figure connected.
constexpr float kUpperArm = 0.36f, kLowerArm = 0.34f;
constexpr float kUpperLeg = 0.44f, kLowerLeg = 0.44f;

// A pose: local Euler angles (degrees) per joint, and the hips' offset.
struct Pose {
  // Keyed by joint path. The poses here all start from RidePose, which lists all 15 joints, so
  // each clip keys the whole body and no joint keeps a rotation from the clip before.
  std::map<std::string, glm::vec3> rot;
  glm::vec3 hips{0.0f};
};

// Angles add up down the chain. Spine 40 and head -32 leave the head 8 degrees forward; thigh -75,
// shin 95 and foot -20 sum to 0, so the boots stay level.
Pose RidePose() {
  Pose p;
  p.rot = {{j::kHips, {0, 0, 0}},          {j::kSpine, {40, 0, 0}},       {j::kHead, {-32, 0, 0}},
           {j::kUpperArmL, {-55, 0, -8}},  {j::kUpperArmR, {-55, 0, 8}},  {j::kLowerArmL, {-25, 0, 0}},
           {j::kLowerArmR, {-25, 0, 0}},   {j::kHandL, {0, 0, 0}},        {j::kHandR, {0, 0, 0}},
           {j::kUpperLegL, {-75, 0, -6}},  {j::kUpperLegR, {-75, 0, 6}},  {j::kLowerLegL, {95, 0, 0}},
           {j::kLowerLegR, {95, 0, 0}},    {j::kFootL, {-20, 0, 0}},      {j::kFootR, {-20, 0, 0}}};
  return p;
}

// Takes the base by value, so the original stays unchanged. A change replaces the joint's whole
// rotation, and hips replaces the base's offset even when left out: a pose built on a raised one
// has to pass its own height.
Pose With(Pose p, std::initializer_list<std::pair<const char*, glm::vec3>> changes, glm::vec3 hips = glm::vec3(0.0f)) {
  for (auto& [k, v] : changes) p.rot[k] = v;
  p.hips = hips;
  return p;
}

// The hips alone get position keys; the other joints keep the offsets BuildRider gave them.
void Key(engine::AnimClip& c, float t, const Pose& p) {
  for (auto& [path, e] : p.rot) c.RotKeyDeg(path, t, e);
  c.PosKey(j::kHips, t, p.hips);
}

std::shared_ptr<engine::AnimClip> Clip(const char* name, float length, bool loop,
                                        std::initializer_list<std::pair<float, Pose>> keys) {
  auto c = std::make_shared<engine::AnimClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  for (auto& [t, p] : keys) Key(*c, t, p);
  return c;
}

// pose counts from 1 and indexes the tables unchecked, so it must be 1 to 3. The clip moves into
// held by 0.45 s, drifts to held2 until 1.55 s and is back in the riding pose at 2 s, which lets
// it blend into Ride.
std::shared_ptr<engine::AnimClip> Stunt(int pose, const Pose& held, const Pose& held2) {
  static const char* names[3] = {"Superman", "NoHander", "NacNac"};
  Pose ride = RidePose();
  auto c = Clip(names[pose - 1], 2.0f, false, {{0.0f, ride}, {0.45f, held}, {1.55f, held2}, {2.0f, ride}});
  // Exactly one paying call, at the very end: a clip calling two would pay twice.
  c->events.push_back({c->length, kStuntEndCalls[pose - 1]});
  return c;
}

std::shared_ptr<engine::AnimatorController> MakeController() {
  auto ctrl = std::make_shared<engine::AnimatorController>();
  ctrl->AddFloat("speed");
  ctrl->AddFloat("right");
  ctrl->AddBool("grounded", true);
  ctrl->AddInt("Stunt");

  Pose ride = RidePose();
  Pose rideUp = With(ride, {{j::kSpine, {43, 0, 0}}, {j::kHead, {-34, 0, 0}}}, {0, 0.01f, 0});
  // Lean into the turn: "right" > 0 rolls the body to the right (negative about z).
  auto lean = [&](float s) {
    // The spine repeats the riding pitch of 40 because With replaces all three angles. At s = 1
    // the hips roll -10 and the spine 8 more, while the head turns back 4 to stay nearer level.
    return With(ride, {{j::kHips, {0, 0, -10 * s}}, {j::kSpine, {40, 0, -8 * s}}, {j::kHead, {-32, 0, 4 * s}}});
  };
  auto rideClip = Clip("Ride", 1.2f, true, {{0.0f, ride}, {0.6f, rideUp}, {1.2f, ride}});
  auto leanL = Clip("LeanLeft", 1.2f, true, {{0.0f, lean(-1)}, {1.2f, lean(-1)}});
  auto leanR = Clip("LeanRight", 1.2f, true, {{0.0f, lean(1)}, {1.2f, lean(1)}});
  // The rider rises 0.06 from the seat with a straighter back. Thigh -60 and shin 80 still sum to
  // 20 as in the riding pose, so the unchanged foot angle of -20 stays level.
  Pose air = With(ride, {{j::kSpine, {28, 0, 0}}, {j::kUpperLegL, {-60, 0, -8}}, {j::kUpperLegR, {-60, 0, 8}},
                         {j::kLowerLegL, {80, 0, 0}}, {j::kLowerLegR, {80, 0, 0}}}, {0, 0.06f, 0});
  auto airClip = Clip("Air", 0.8f, true, {{0.0f, air}, {0.8f, air}});

  // Hips 55 plus spine 25 lay the torso almost flat at 80 degrees, and the thighs at 55 + 40 = 95
  // stretch out behind. The arms come to 80 - 120 - 10 = -50, reaching forward and down.
  Pose superman = With(ride, {{j::kHips, {55, 0, 0}}, {j::kSpine, {25, 0, 0}}, {j::kHead, {-60, 0, 0}},
                              {j::kUpperArmL, {-120, 0, -10}}, {j::kUpperArmR, {-120, 0, 10}},
                              {j::kLowerArmL, {-10, 0, 0}}, {j::kLowerArmR, {-10, 0, 0}},
                              {j::kUpperLegL, {40, 0, -10}}, {j::kUpperLegR, {40, 0, 10}},
                              {j::kLowerLegL, {5, 0, 0}}, {j::kLowerLegR, {5, 0, 0}},
                              {j::kFootL, {60, 0, 0}}, {j::kFootR, {60, 0, 0}}},
                       {0, 0.25f, -0.15f});
  Pose superman2 = With(superman, {{j::kUpperLegL, {48, 0, -16}}, {j::kUpperLegR, {48, 0, 16}}}, {0, 0.28f, -0.18f});
  // Hips 5 and spine -5 cancel, so the torso is upright. An arm at 0 hangs down, so a roll of 140
  // raises it sideways to 50 degrees above level; the second pose lowers it to 30.
  Pose noHander = With(ride, {{j::kHips, {5, 0, 0}}, {j::kSpine, {-5, 0, 0}}, {j::kHead, {0, 0, 0}},
                              {j::kUpperArmL, {0, 0, -140}}, {j::kUpperArmR, {0, 0, 140}},
                              {j::kLowerArmL, {0, 0, -15}}, {j::kLowerArmR, {0, 0, 15}},
                              {j::kUpperLegL, {-15, 0, -5}}, {j::kUpperLegR, {-15, 0, 5}},
                              {j::kLowerLegL, {25, 0, 0}}, {j::kLowerLegR, {25, 0, 0}}},
                       {0, 0.3f, 0.05f});
  Pose noHander2 = With(noHander, {{j::kUpperArmL, {0, 0, -120}}, {j::kUpperArmR, {0, 0, 120}}}, {0, 0.32f, 0.05f});
  // The limbs changed are all on the right; the left arm and leg keep their riding angles.
  Pose nacNac = With(ride, {{j::kHips, {0, -25, 0}}, {j::kSpine, {20, 20, 0}}, {j::kHead, {-15, -10, 0}},
                            {j::kUpperLegR, {-40, 0, 75}}, {j::kLowerLegR, {20, 0, 0}},
                            {j::kUpperArmR, {0, 0, 120}}, {j::kLowerArmR, {0, 0, 20}}},
                     {0.05f, 0.2f, 0});
  Pose nacNac2 = With(nacNac, {{j::kUpperLegR, {-30, 0, 85}}, {j::kUpperArmR, {0, 0, 135}}}, {0.06f, 0.22f, 0});

  auto& rideState = ctrl->AddState("Ride");
  // Blends by "right": -1 is the full left lean, 0 the riding loop, 1 the full right lean, and 0.5
  // lies halfway between the last two.
  rideState.motions = {{leanL, -1.0f}, {rideClip, 0.0f}, {leanR, 1.0f}};
  rideState.blendParameter = "right";
  // The riding loop follows the road speed; reversing plays it backwards.
  rideState.speed = 0.02f;
  // The factor scales the parameter: a speed of 50 gives 50 * 0.02 = 1, the clip's normal rate,
  // and a standstill freezes it.
  rideState.speedParameter = "speed";
  ctrl->AddState("Air", airClip);
  // One instance serves the three stunt states of all riders, so it must keep no data of its own;
  // OnStateExit works on the animator it is handed.
  auto released = std::make_shared<animation_event>();
  const Pose held[3][2] = {{superman, superman2}, {noHander, noHander2}, {nacNac, nacNac2}};
  for (int pose = 1; pose <= 3; ++pose) {
    std::string name = "Stunt" + std::to_string(pose);
    auto& s = ctrl->AddState(name, Stunt(pose, held[pose - 1][0], held[pose - 1][1]));
    s.behaviours.push_back(released);
    // No transition joins two stunts, so a new value of "Stunt" during a clip does not jump
    // across; the rider passes through Ride first.
    for (const char* from : {"Ride", "Air"}) {
      auto& in = ctrl->AddTransition(from, name);
      in.conditions.push_back({"Stunt", engine::CondMode::Equals, static_cast<float>(pose)});
      in.duration = 0.2f;
    }
    // Taken when a handler or the state's exit has set "Stunt" to 0. It leads to Ride even in
    // mid-air, from where the "grounded" transition goes on to Air.
    auto& out = ctrl->AddTransition(name, "Ride");
    out.conditions.push_back({"Stunt", engine::CondMode::Equals, 0.0f});
    out.duration = 0.25f;
    auto& end = ctrl->AddTransition(name, "Ride");  // a clip without its handler still ends
    // The end of the clip. Here "Stunt" may still hold the pose number; the exit behaviour resets
    // it, otherwise Ride would start the same stunt again.
    end.exitTime = 1.0f;
    end.duration = 0.25f;
  }
  auto& up = ctrl->AddTransition("Ride", "Air");
  up.conditions.push_back({"grounded", engine::CondMode::IfNot, 0});
  up.duration = 0.25f;
  auto& down = ctrl->AddTransition("Air", "Ride");
  down.conditions.push_back({"grounded", engine::CondMode::If, 0});
  down.duration = 0.15f;
  ctrl->defaultState = "Ride";
  return ctrl;
}

// A joint with a drawn limb hanging from it along -y, and a ragdoll part.
engine::Object& Limb(engine::World& w, engine::Object& parent, const char* name, glm::vec3 at, float length,
                     float radius, const PieceLook& look) {
  engine::Object& joint = w.CreateObject(name, &parent);
  joint.node().SetLocalPosition(at);
  // The joint's origin is the pivot and the limb hangs below it. The extra radius makes neighbours
  // overlap: an upper arm of 0.36 with radius 0.06 is 0.42 tall, from 0.03 above the shoulder to
  // 0.39 below.
  AddCapsule(w, &joint, std::string(name) + "Mesh", {0, -length * 0.5f, 0}, radius, length + radius, look);
  auto& rb = joint.AddComponent<engine::Rigidbody>();
  rb.mass = 4.0f;
  // Kinematic, so the animation moves the body instead of physics. With the collider off as well
  // it cannot push against the bike; a ragdoll needs both switched over.
  rb.isKinematic = true;
  auto& c = joint.AddComponent<engine::CapsuleCollider>();
  c.center = {0, -length * 0.5f, 0};
  c.radius = radius;
  c.height = length + radius;
  c.SetEnabled(false);
  return joint;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> RiderController() {
  // Built on first use and shared from then on. It is const because a change would reach all
  // riders; parameter values are set on each rider's Animator.
  static const std::shared_ptr<const engine::AnimatorController> ctrl = MakeController();
  return ctrl;
}

engine::Object& BuildRider(engine::World& w, engine::Object& parent, glm::vec3 seat, const RiderLook& look) {
  engine::Object& root = w.CreateObject("BikerMan", &parent);
  root.node().SetLocalPosition(seat);
  PieceLook suit{look.suit}, helmet{look.helmet}, gear{look.gear}, skin{look.skin};

  // Stays at the root's origin because the clips key the hips' local position; the seat offset
  // belongs on the root, where no clip overwrites it.
  engine::Object& hips = w.CreateObject("Hips", &root);
  AddBox(w, &hips, "Pelvis", {0, 0.02f, 0}, {0.3f, 0.14f, 0.2f}, suit, PieceCollider::None);
  engine::Object& spine = w.CreateObject("Spine", &hips);
  spine.node().SetLocalPosition({0, 0.06f, 0});
  AddCapsule(w, &spine, "Torso", {0, kSpineLen * 0.5f, 0}, 0.15f, kSpineLen + 0.1f, suit);
  AddBox(w, &spine, "Number", {0, kSpineLen * 0.55f, -0.14f}, {0.16f, 0.16f, 0.02f}, {{1, 1, 1, 1}},
         PieceCollider::None);
  {
    auto& rb = spine.AddComponent<engine::Rigidbody>();
    rb.mass = 25.0f;
    rb.isKinematic = true;
    auto& c = spine.AddComponent<engine::CapsuleCollider>();
    c.center = {0, kSpineLen * 0.5f, 0};
    c.radius = 0.15f;
    c.height = kSpineLen + 0.1f;
    c.SetEnabled(false);
  }
  engine::Object& head = w.CreateObject("Head", &spine);
  head.node().SetLocalPosition({0, kSpineLen + 0.04f, 0});
  AddCapsule(w, &head, "Neck", {0, 0.03f, 0}, 0.05f, 0.12f, skin);
  AddSphere(w, &head, "Helmet", {0, 0.15f, 0.01f}, 0.15f, helmet);
  AddBox(w, &head, "Visor", {0, 0.15f, 0.12f}, {0.2f, 0.07f, 0.08f}, {{0.1f, 0.12f, 0.18f, 1}}, PieceCollider::None);
  {
    auto& rb = head.AddComponent<engine::Rigidbody>();
    rb.mass = 5.0f;
    rb.isKinematic = true;
    auto& c = head.AddComponent<engine::SphereCollider>();
    c.center = {0, 0.15f, 0};
    c.radius = 0.15f;
    c.SetEnabled(false);
  }
  // Left is -1 and lies toward -x; s mirrors the sideways offsets. The arms hang from the spine
  // and follow its lean, while the legs hang from the hips and do not.
  for (int side = -1; side <= 1; side += 2) {
    const bool left = side < 0;
    const float s = static_cast<float>(side);
    engine::Object& upperArm = Limb(w, spine, left ? "UpperArmL" : "UpperArmR", {0.2f * s, kSpineLen - 0.04f, 0},
                                    kUpperArm, 0.06f, suit);
    engine::Object& lowerArm = Limb(w, upperArm, left ? "LowerArmL" : "LowerArmR", {0, -kUpperArm, 0}, kLowerArm,
                                    0.05f, suit);
    engine::Object& hand = w.CreateObject(left ? "HandL" : "HandR", &lowerArm);
    hand.node().SetLocalPosition({0, -kLowerArm, 0});
    AddSphere(w, &hand, "Glove", {0, -0.02f, 0}, 0.06f, gear);
    engine::Object& upperLeg = Limb(w, hips, left ? "UpperLegL" : "UpperLegR", {0.11f * s, -0.02f, 0}, kUpperLeg,
                                    0.08f, suit);
    engine::Object& lowerLeg = Limb(w, upperLeg, left ? "LowerLegL" : "LowerLegR", {0, -kUpperLeg, 0}, kLowerLeg,
                                    0.065f, gear);
    engine::Object& foot = w.CreateObject(left ? "FootL" : "FootR", &lowerLeg);
    foot.node().SetLocalPosition({0, -kLowerLeg, 0});
    AddBox(w, &foot, "Boot", {0, -0.03f, 0.06f}, {0.1f, 0.08f, 0.22f}, gear, PieceCollider::None);
  }

  auto& anim = root.AddComponent<engine::Animator>();
  anim.controller = RiderController();
  // Looks the joints up by path at once, so it has to run after the whole figure is built.
  auto chain = [&](engine::IKGoal g, const char* upper, const char* lower, const char* end, glm::vec3 hint) {
    anim.SetIKChain(g, {root.node().Find(upper), root.node().Find(lower), root.node().Find(end), hint});
  };
  // Elbows bend out and down, knees forward and up.
  chain(engine::IKGoal::LeftHand, j::kUpperArmL, j::kLowerArmL, j::kHandL, {-0.6f, -0.5f, -0.3f});
  chain(engine::IKGoal::RightHand, j::kUpperArmR, j::kLowerArmR, j::kHandR, {0.6f, -0.5f, -0.3f});
  chain(engine::IKGoal::LeftFoot, j::kUpperLegL, j::kLowerLegL, j::kFootL, {-0.3f, 0.4f, 1.0f});
  chain(engine::IKGoal::RightFoot, j::kUpperLegR, j::kLowerLegR, j::kFootR, {0.3f, 0.4f, 1.0f});
  return root;
}

engine::Object& AttachRider(engine::World& w, engine::Object& vehicle, engine::Object& body, glm::vec3 seat,
                            const RiderGrips& grips, const RiderLook& look) {
  engine::Object& rider = BuildRider(w, body, seat, look);
  // Sits on the rider's root beside the Animator, as does PerformingStunt, which looks for the
  // Animator on its own object.
  auto& anim = rider.AddComponent<BikeAnimation>();
  anim.myBike = &vehicle;
  anim.player = &rider;
  // Right comes before left here, unlike the order of the chains in BuildRider; swapping a pair
  // would cross the hands or feet.
  anim.IKPoints = {grips.rightHand, grips.leftHand, grips.rightFoot, grips.leftFoot};
  // Its generalScript stays empty, so the first stunt end searches from the rider upward through
  // body and its parents for the rules component.
  rider.AddComponent<PerformingStunt>();
  return rider;
}

}  // namespace game
