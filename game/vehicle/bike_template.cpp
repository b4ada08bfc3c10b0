#include "game/vehicle/bike_template.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/path/path_components.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_effects.h"
#include "game/vehicle/rider.h"
#include "game/pieces/course_pieces.h"

namespace game {

namespace {
namespace m = engine::math;

// Wheel centres sit 0.6 below the body origin, 0.75 ahead and behind it.
constexpr float kWheelDrop = -0.6f;
constexpr float kHalfBase = 0.75f;
constexpr float kWheelRadius = 0.3f;

engine::Object& Wheel(engine::World& w, engine::Object& root, const char* name, float z, const BikeLook& look) {
  engine::Object& wheel = w.CreateObject(name, &root);
  wheel.node().SetLocalPosition({0, kWheelDrop, z});
  // The tyre's cylinder axis is turned onto x, the spin axis of the wheel node.
  AddCylinder(w, &wheel, "Tyre", {0, 0, 0}, kWheelRadius, 0.14f, {look.trim}, PieceCollider::None,
              m::Euler(0, 0, 90));
  AddCylinder(w, &wheel, "Hub", {0, 0, 0}, 0.12f, 0.16f, {{0.75f, 0.75f, 0.78f, 1}}, PieceCollider::None,
              m::Euler(0, 0, 90));
  AddBox(w, &wheel, "Spoke", {0, 0, 0}, {0.05f, 0.5f, 0.05f}, {{0.75f, 0.75f, 0.78f, 1}}, PieceCollider::None);
  // Collides only while the bike is crashed (the physics wheel is off then).
  auto& c = wheel.AddComponent<engine::SphereCollider>();
  c.radius = kWheelRadius;
  c.SetEnabled(false);
  return wheel;
}

}  // namespace

engine::Template BikeTemplate(const BikeLook& look) {
  return {"Bike", [look](engine::Object& root) {
            engine::World& w = root.world();
            root.tag = "Player";
            auto& rb = root.AddComponent<engine::Rigidbody>();
            // Heavy enough that the rear tyre can carry the controller's drive torque (it
            // builds to ten times the gear torque) instead of spinning it away.
            rb.mass = 1000.0f;
            rb.drag = 0.05f;
            rb.angularDrag = 0.05f;
            rb.sleepingAllowed = false;
            // The hull wraps the visible frame and engine, well clear of the road: the
            // suspension's bump stop, not the hull, carries a bottomed-out bike, and the
            // hull only touches down in a crash.
            auto& hull = root.AddComponent<engine::BoxCollider>();
            hull.center = {0, -0.1f, 0};
            hull.size = {0.4f, 0.8f, 1.2f};

            engine::Object& body = w.CreateObject("MainBody", &root);
            AddBox(w, &body, "Frame", {0, -0.15f, 0}, {0.25f, 0.3f, 1.2f}, {look.trim}, PieceCollider::None);
            AddBox(w, &body, "Tank", {0, 0.12f, 0.25f}, {0.38f, 0.28f, 0.55f}, {look.body}, PieceCollider::None);
            AddBox(w, &body, "Seat", {0, 0.1f, -0.3f}, {0.32f, 0.12f, 0.6f}, {{0.08f, 0.08f, 0.08f, 1}},
                   PieceCollider::None);
            AddBox(w, &body, "Fender", {0, -0.1f, -0.7f}, {0.3f, 0.08f, 0.45f}, {look.body}, PieceCollider::None,
                   m::Euler(-20, 0, 0));
            AddBox(w, &body, "Engine", {0, -0.35f, 0.05f}, {0.3f, 0.3f, 0.4f}, {{0.55f, 0.55f, 0.58f, 1}},
                   PieceCollider::None);
            // Pegs for the rider's feet.
            engine::Object& pegL = w.CreateObject("PegL", &body);
            pegL.node().SetLocalPosition({-0.19f, -0.3f, -0.12f});
            engine::Object& pegR = w.CreateObject("PegR", &body);
            pegR.node().SetLocalPosition({0.19f, -0.3f, -0.12f});

            engine::Object& steer = w.CreateObject("Steer", &root);
            steer.node().SetLocalPosition({0, 0.3f, kHalfBase - 0.1f});
            AddBox(w, &steer, "Bar", {0, 0.15f, 0}, {0.7f, 0.05f, 0.05f}, {look.trim}, PieceCollider::None);
            AddBox(w, &steer, "Fork", {0, -0.35f, 0.08f}, {0.08f, 0.75f, 0.08f}, {{0.75f, 0.75f, 0.78f, 1}},
                   PieceCollider::None, m::Euler(-12, 0, 0));
            // Grip points at the bar ends: the hands hold them, palms down.
            engine::Object& gripL = w.CreateObject("GripL", &steer);
            gripL.node().SetLocalPosition({-0.3f, 0.15f, -0.02f});
            gripL.node().SetLocalRotation(m::Euler(0, 0, -90));
            engine::Object& gripR = w.CreateObject("GripR", &steer);
            gripR.node().SetLocalPosition({0.3f, 0.15f, -0.02f});
            gripR.node().SetLocalRotation(m::Euler(0, 0, 90));
            AddSphere(w, &steer, "Headlight", {0, 0.05f, 0.12f}, 0.09f, {{1, 0.95f, 0.7f, 1}, "", {1, 1}, true});
            // The rider sits on the seat, hands on the bar grips, feet on the pegs.
            engine::Object& rider =
                AttachRider(w, root, body, {0, 0.2f, -0.25f}, {&gripR, &gripL, &pegR, &pegL}, {look.rider, look.helmet});

            engine::Object& front = Wheel(w, root, "WheelFront", kHalfBase, look);
            engine::Object& back = Wheel(w, root, "WheelBack", -kHalfBase, look);
            engine::Object& axleF = w.CreateObject("AxleFront", &root);
            axleF.node().SetLocalPosition(front.node().localPosition());
            engine::Object& axleB = w.CreateObject("AxleBack", &root);
            axleB.node().SetLocalPosition(back.node().localPosition());
            engine::Object& camTarget = w.CreateObject("CameraTarget", &root);
            camTarget.node().SetLocalPosition({0, 0.4f, 0});
            // Stunt views of the follow camera: wide from the right, low from the front,
            // high from behind on the left; each looks at the rider.
            engine::Object& views = w.CreateObject("CameraViews", &root);
            std::vector<ObjectRef> viewRefs;
            const std::pair<glm::vec3, glm::vec3> placements[] = {
                {{4.5f, 1.3f, 1.2f}, {0, 0.6f, 0}}, {{1.4f, 0.5f, 5.5f}, {0, 0.8f, 0}},
                {{-2.8f, 4.2f, -5.2f}, {0, 0.8f, 1}}};
            for (const auto& [at, lookAt] : placements) {
              engine::Object& v = w.CreateObject("View" + std::to_string(viewRefs.size() + 1), &views);
              v.node().SetLocalPosition(at);
              v.node().SetLocalRotation(engine::LookRotation(lookAt - at));
              viewRefs.emplace_back(&v);
            }

            auto& bike = root.AddComponent<BikeControl>();
            bike.bikeWheels.wheels = {&front, &back, &axleF, &axleB};
            // Heavy wheels: their spin inertia (45 kg·m²) smooths the controller's torque
            // build-up; a light wheel flares to the rev gate at every launch.
            bike.bikeWheels.setting = {kWheelRadius, 1000.0f, 0.2f};
            // Grip 2.5 times the load at the curve's peak: a brisk launch the low centre of
            // mass keeps from lifting the front (it holds even at 4).
            bike.bikeSetting.stiffness = 2.5f;
            // Centre of mass 0.25 above the road at rest, between the wheels: tyre forces
            // have a short lever, so neither drive nor braking pitches the body far.
            bike.bikeSetting.shiftCentre = {0.0f, -0.75f, 0.0f};
            bike.bikeSetting.MainBody = &body;
            bike.bikeSetting.bikeSteer = &steer;
            bike.bikeSetting.bikerMan = &rider;
            bike.bikeSetting.cameraSwitchView = viewRefs;
            AddBikeEffects(root, bike, {{0, 0.0f, -0.95f}, {0.14f, -0.42f, -0.55f}});
            bike.SetEnabled(false);
            // Follows the level's path (when the level has one) for the progress bar.
            root.AddComponent<engine::SplineProjector>();
          }};
}

}  // namespace game
