#include "game/vehicle/bike_camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "engine/input/key_codes.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/camera_component.h"
#include "engine/render/render_scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/vehicle/course_host.h"
#include "game/vehicle/bike_camera_link.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/light_bar.h"

namespace game {

namespace m = engine::math;

namespace {

const engine::UiColor kWhite{1, 1, 1, 1};
const engine::UiColor kRed{1, 0.22f, 0.18f, 1};
const engine::UiColor kGreen{0.3f, 1, 0.4f, 1};

glm::quat QuatLerp(const glm::quat& a, const glm::quat& b, float t) {
  t = m::Clamp01(t);
  glm::quat bb = glm::dot(a, b) < 0 ? -b : b;
  glm::quat q = a * (1 - t) + bb * t;
  float len = glm::length(q);
  return len > 1e-6f ? q / len : b;
}

}  // namespace

// --- on-screen controls ------------------------------------------------------------------

void BikeCamera::BikeAccelForward(float amount) {
  if (BikeControl* b = bikeScript.get()) b->accelFwd = amount;
}

void BikeCamera::BikeAccelBack(float amount) {
  if (BikeControl* b = bikeScript.get()) b->accelBack = amount;
}

void BikeCamera::BikeSteer(float amount) {
  if (BikeControl* b = bikeScript.get()) b->steerAmount = amount;
}

void BikeCamera::BikeHandBrake(bool on) {
  if (BikeControl* b = bikeScript.get()) b->brake = on;
}

void BikeCamera::BikeShift(bool on) {
  if (BikeControl* b = bikeScript.get()) b->shift = on;
}

void BikeCamera::RestBike() {
  if (restTime != 0.0f) return;
  engine::Object* t = target.get();
  engine::Rigidbody* rbc = myRigidbody.get();
  if (!t || !rbc || !rbc->body()) return;
  rbc->body()->AddForce({0, 500000.0f, 0});
  float heading = t->node().eulerAngles().y;
  rbc->Teleport(t->node().position(), m::Euler(0, heading, 0));
  restTime = 2.0f;
}

void BikeCamera::CameraSwitch() {
  Switch += 1;
  if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera::PoliceLightSwitch() {
  engine::Object* t = target.get();
  LightBar* bar = t ? t->GetComponentInChildren<LightBar>(true) : nullptr;
  if (!bar) return;
  PLValue = PLValue == 1 ? 0 : 1;
  bar->activeLight = PLValue == 1;
}

void BikeCamera::Rot() {
  if (cameraSwitchView.size() < 2 || !cameraSwitchView[1]) return;
  const engine::Node& view = cameraSwitchView[1]->node();
  node().SetPosition(view.position());
  node().SetRotation(view.rotation());
}

// --- every frame ---------------------------------------------------------------------------

void BikeCamera::OnCreate() {
  cam = object().GetComponent<engine::CameraComponent>();
  if (!object().GetComponent<BikeCameraLink>()) object().AddComponent<BikeCameraLink>();
  PickUpTarget();
}

// The vehicle's controller and body are read again every frame, so a new vehicle is
// picked up at once; its stunt views and rider are taken whenever the target changes
// (the level hands the camera its vehicle long after the camera was created).
void BikeCamera::PickUpTarget() {
  engine::Object* t = target.get();
  if (!t) return;
  bikeScript = t->GetComponent<BikeControl>();
  myRigidbody = t->GetComponent<engine::Rigidbody>();
  if (t == lastTarget_) return;
  lastTarget_ = t;
  blendFrame_ = nullptr;
  if (BikeControl* b = bikeScript.get()) {
    cameraSwitchView = b->bikeSetting.cameraSwitchView;
    BikerMan = b->bikeSetting.bikerMan;
  }
}

bool BikeCamera::HasView(int view) const {
  return view > 0 && view <= static_cast<int>(cameraSwitchView.size()) && cameraSwitchView[view - 1];
}

const char* BikeCamera::ViewName() const {
  static const char* const kStunt[] = {"stunt 1", "stunt 2", "stunt 3", "stunt 4", "stunt 5", "stunt 6"};
  if (crashView_) return "crash";
  if (!HasView(Switch)) return "follow";
  return Switch <= 6 ? kStunt[Switch - 1] : "stunt";
}

void BikeCamera::ShowBikeUI() {
  BikeControl* b = bikeScript.get();
  if (!b) return;
  gearst = b->currentGear;
  if (engine::Text* s = BikeUI.speedText.get()) s->text = std::to_string(static_cast<int>(b->speed));
  if (engine::Text* g = BikeUI.GearText.get()) {
    std::string number = std::to_string(gearst);
    if (!b->bikeSetting.automaticGear) {
      if (b->NeutralGear) {
        g->color = kWhite;
        g->text = "N";
      } else if (gearst == 0) {
        g->color = kRed;
        g->text = "R";
      } else {
        g->color = kGreen;
        g->text = number;
      }
    } else if (gearst > 0 && b->speed > 1.0f) {
      g->color = kGreen;
      g->text = number;
    } else if (b->speed <= 1.0f) {
      g->color = kWhite;
      g->text = "N";
    } else {
      g->color = kRed;
      g->text = "R";
    }
  }
  thisAngle = m::Clamp(b->motorRPM / 20.0f - 175.0f, -180.0f, 90.0f);
  if (engine::UiImage* needle = BikeUI.tachometerNeedle.get())
    needle->node().SetLocalRotation(m::Euler(0, 0, -thisAngle));
  if (engine::UiImage* bar = BikeUI.barShiftGUI.get()) bar->node().SetLocalScale({b->powerShift / 100.0f, 1, 1});
}

void BikeCamera::OnLateFrame() {
  if (!target) return;
  PickUpTarget();
  const float dt = static_cast<float>(world().clock().deltaTime);

  if (auto* input = world().service<engine::InputRig>()) {
    if (input->GetKeyDown(engine::keys::G)) RestBike();
    if (CourseHost* host = FindCourseHost(world())) {
      if (input->GetKeyDown(engine::keys::X)) host->SetNitroHeld(true);
      if (input->GetKeyUp(engine::keys::X)) host->SetNitroHeld(false);
    }
  }
  restTime = m::MoveTowards(restTime, 0.0f, dt);
  ShowBikeUI();
  if (engine::CameraComponent* c = cam.get()) c->fieldOfView = m::Lerp(c->fieldOfView, maximumFOV, dt * 5.0f);
  if (auto* input = world().service<engine::InputRig>(); input && input->GetKeyDown(engine::keys::C)) CameraSwitch();

  BikeControl* b = bikeScript.get();
  crashView_ = b && b->crash;
  if (crashView_ || !HasView(Switch)) blendFrame_ = nullptr;
  if (crashView_) {
    if (engine::Object* rider = BikerMan.get()) {
      glm::vec3 look = rider->node().position() - node().position();
      if (glm::length(look) > 1e-4f) node().SetRotation(engine::LookRotation(look));
    }
    return;
  }
  // A view the vehicle does not have keeps the follow view.
  if (HasView(Switch)) {
    StartRoutine(CamSwitch());
    return;
  }
  FollowView(dt);
}

void BikeCamera::FollowView(float dt) {
  engine::Object* pivot = target2 ? target2.get() : target.get();
  if (!pivot || dt <= 0.0f) return;
  const engine::Node& p = pivot->node();
  float heading = m::SmoothDampAngle(node().eulerAngles().y, p.eulerAngles().y, yVelocity, smooth, dt);
  node().SetRotation(m::Euler(Angle, heading, 0));
  glm::vec3 back = node().rotation() * glm::vec3(0, 0, -1);
  glm::vec3 aim = p.position() + glm::vec3(0, height, 0);
  float d = distance;
  if (lineOfSightMask != 0) {
    if (engine::PhysicsScene* physics = engine::PhysicsOf(world())) {
      // The vehicle's own colliders never block its view.
      const engine::PhysicsBody* own = myRigidbody ? myRigidbody->body() : nullptr;
      if (auto hit = physics->physics().Raycast(aim, back, distance, lineOfSightMask, false, own))
        d = hit->distance;
    }
  }
  node().SetPosition(aim + back * d);
}

// Blends the camera towards a view by the given share of the way left, in the frame
// of the view's parent (the vehicle): the camera's place in that frame is kept from
// frame to frame, so it keeps up with a moving vehicle and only the change of view is
// eased. (Blended in world space, a view on a vehicle at speed would be left metres
// behind, looking past the bike.)
void BikeCamera::BlendTowards(const engine::Node& view, float positionShare, float rotationShare) {
  const engine::Node* frame = view.parent();
  if (!frame) {
    blendFrame_ = nullptr;
    node().SetPosition(m::Lerp(node().position(), view.position(), positionShare));
    node().SetRotation(QuatLerp(node().rotation(), view.rotation(), rotationShare));
    return;
  }
  glm::quat turn = frame->rotation();
  glm::quat inverse = glm::inverse(turn);
  if (blendFrame_ != frame) {  // entering: the camera's place as seen from the vehicle now
    blendFrame_ = frame;
    blendPosition_ = frame->InverseTransformPoint(node().position());
    blendRotation_ = inverse * node().rotation();
  }
  blendPosition_ = m::Lerp(blendPosition_, frame->InverseTransformPoint(view.position()), positionShare);
  blendRotation_ = QuatLerp(blendRotation_, inverse * view.rotation(), rotationShare);
  node().SetPosition(frame->TransformPoint(blendPosition_));
  node().SetRotation(turn * blendRotation_);
}

// Started every frame while a stunt view is chosen. While the level controller marks a
// stunt the camera closes in by the delay factors for 0.2 s, then cuts to the view;
// otherwise it eases over.
engine::Routine BikeCamera::CamSwitch() {
  const float dt = static_cast<float>(world().clock().deltaTime);
  engine::Object* view = cameraSwitchView[static_cast<std::size_t>(Switch - 1)].get();
  if (!view) co_return;
  const engine::Node& v = view->node();
  CourseHost* host = FindCourseHost(world());
  if (host && host->stuntRunning() && host->stuntClose()) {
    blendFrame_ = nullptr;
    node().SetPosition(v.position());
    node().SetRotation(v.rotation());
  } else if (host && host->stuntRunning()) {
    BlendTowards(v, m::Clamp01(delay1), delay2);
    co_await engine::WaitSeconds{0.2};
    // Only for the stunt still running: a late write would make the next stunt cut at once.
    if (CourseHost* later = FindCourseHost(world()); later && later->stuntRunning()) later->MarkStuntClose();
  } else {
    BlendTowards(v, dt * 2.5f, dt * 2.5f);
  }
}

void BikeCamera::Inspect(nlohmann::json& out) const {
  out["view"] = ViewName();
  out["Switch"] = Switch;
  out["views"] = cameraSwitchView.size();
  if (engine::CameraComponent* c = cam.get()) out["fieldOfView"] = c->fieldOfView;
  out["maximumFOV"] = maximumFOV;
  out["Angle"] = Angle;
  out["restTime"] = restTime;
  out["thisAngle"] = thisAngle;
  out["gearst"] = gearst;
  if (engine::Text* s = BikeUI.speedText.get()) out["speedText"] = s->text;
  if (engine::Text* g = BikeUI.GearText.get()) out["gearText"] = g->text;
  if (engine::UiImage* bar = BikeUI.barShiftGUI.get()) out["nitroBar"] = bar->node().localScale().x;
  out["target"] = target ? target->Path() : "";
  engine::RenderScene* render = engine::RenderOf(world());
  engine::CameraComponent* drawn = render ? render->mainCamera() : nullptr;
  out["cameraInUse"] = drawn ? drawn->object().Path() : "";
  if (drawn) out["cameraInUseFieldOfView"] = drawn->fieldOfView;
  out["PLValue"] = PLValue;
}

}  // namespace game
