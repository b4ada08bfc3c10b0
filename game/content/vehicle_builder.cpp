/*
 * Builds a vehicle from its data record: a rigid body with a box hull on the root, the model
 * parts, the rider, two wheels, and a BikeControl filled with the tuning values. MainBody and
 * Steer are created first because parts, grips and pegs hang from them, and the rider needs the
 * grips and pegs. The wheels and axles in turn exist before BikeControl takes pointers to them.
 * The control is left disabled, and the caller's rules run last, on the complete vehicle.
 */
#include "game/content/vehicle_builder.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/light_component.h"
#include "engine/path/path_components.h"
#include "engine/render/camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_effects.h"
#include "game/vehicle/police_lights.h"
#include "game/vehicle/rider.h"
#include "game/pieces/course_pieces.h"

namespace game::content {

namespace {
namespace m = engine::math;

// Picks the primitive by type name; a type that is not cylinder, sphere or capsule becomes a box,
// so an unknown name still gives a visible part. Cylinders and boxes are made without a collider,
// leaving the hull and the wheel spheres to stand for the vehicle's shape.
engine::Object& AddPart(engine::World& w, engine::Object* parent, const ModelPart& part) {
  const PieceData& p = part.piece;
  const PieceLook look{part.color, "", {1, 1}, part.unlit};
  const glm::quat rot = m::Euler(p.rotation.x, p.rotation.y, p.rotation.z);
  if (p.type == "cylinder") return AddCylinder(w, parent, p.name, p.position, p.radius, p.height, look, PieceCollider::None, rot);
  if (p.type == "sphere") return AddSphere(w, parent, p.name, p.position, p.radius, look);
  if (p.type == "capsule") return AddCapsule(w, parent, p.name, p.position, p.radius, p.height, look);
  return AddBox(w, parent, p.name, p.position, p.size, look, PieceCollider::None, rot);
}

// Makes a wheel node under the root with its visible pieces as children, so turning the node turns
// them all. The returned node is what BikeControl later holds as a wheel.
engine::Object& Wheel(engine::World& w, engine::Object& root, const char* name, glm::vec3 at, const VehicleData& v) {
  engine::Object& wheel = w.CreateObject(name, &root);
  wheel.node().SetLocalPosition(at);
  const glm::vec4 metal{0.75f, 0.75f, 0.78f, 1};
  // The tyre's cylinder axis is turned onto x, the spin axis of the wheel node.
  AddCylinder(w, &wheel, "Tyre", {0, 0, 0}, v.wheelRadius, v.tyreWidth, {v.trimColor}, PieceCollider::None,
              m::Euler(0, 0, 90));
  // Slightly wider than the tyre, so the hub's end faces do not coincide with the tyre's: a tyre
  // width of 0.12 gives a hub of 0.14, standing out 0.01 on each side.
  AddCylinder(w, &wheel, "Hub", {0, 0, 0}, v.wheelRadius * 0.4f, v.tyreWidth + 0.02f, {metal}, PieceCollider::None,
              m::Euler(0, 0, 90));
  // Centred on the axle and 1.66 radii long, so it ends inside the tyre: a radius of 0.3 gives a
  // length of 0.498 against a diameter of 0.6.
  AddBox(w, &wheel, "Spoke", {0, 0, 0}, {0.05f, v.wheelRadius * 1.66f, 0.05f}, {metal}, PieceCollider::None);
  // Collides only while the vehicle is crashed (the physics wheel is off then).
  auto& c = wheel.AddComponent<engine::SphereCollider>();
  c.radius = v.wheelRadius;
  c.SetEnabled(false);
  return wheel;
}

}  // namespace

engine::Template VehicleTemplate(const VehicleData& v,
                                 std::function<void(engine::Object& root, const VehicleData&)> rules) {
  // The callback captures the data and the rules by value, because it runs when the template is
  // instantiated, when the caller's VehicleData may be gone. An unnamed vehicle is called
  // "Vehicle".
  return {v.name.empty() ? "Vehicle" : v.name, [v, rules](engine::Object& root) {
            engine::World& w = root.world();
            root.tag = "Player";
            auto& rb = root.AddComponent<engine::Rigidbody>();
            rb.mass = v.mass;
            rb.drag = v.drag;
            rb.angularDrag = v.angularDrag;
            // Keeps the body simulated while it stands still, instead of letting physics put it to
            // sleep.
            rb.sleepingAllowed = false;
            auto& hull = root.AddComponent<engine::BoxCollider>();
            hull.center = v.hullCenter;
            hull.size = v.hullSize;

            engine::Object& body = w.CreateObject("MainBody", &root);
            engine::Object& steer = w.CreateObject("Steer", &root);
            steer.node().SetLocalPosition(v.steerPivot);
            // Part positions are relative to the chosen parent. Those under "steer" count from
            // steerPivot: with the pivot at height 0.9, a part at height 0.1 sits at 1.0 above the
            // root. A parent name other than "root" or "steer" means the main body.
            for (const ModelPart& part : v.parts) {
              engine::Object* parent = part.parent == "root" ? &root : part.parent == "steer" ? &steer : &body;
              AddPart(w, parent, part);
            }
            // The rider's holds: hands on the bar ends (palms down), feet on the pegs.
            engine::Object& gripL = w.CreateObject("GripL", &steer);
            gripL.node().SetLocalPosition(v.handL);
            gripL.node().SetLocalRotation(m::Euler(0, 0, -90));
            engine::Object& gripR = w.CreateObject("GripR", &steer);
            gripR.node().SetLocalPosition(v.handR);
            gripR.node().SetLocalRotation(m::Euler(0, 0, 90));
            engine::Object& pegL = w.CreateObject("PegL", &body);
            pegL.node().SetLocalPosition(v.footL);
            engine::Object& pegR = w.CreateObject("PegR", &body);
            pegR.node().SetLocalPosition(v.footR);
            RiderLook look;
            look.suit = v.riderColor;
            look.helmet = v.helmetColor;
            // The holds are passed by position, right before left and hands before feet, which is
            // not the order they were created in.
            engine::Object& rider = AttachRider(w, root, body, v.riderSeat, {&gripR, &gripL, &pegR, &pegL}, look);
            if (v.lightBar) {
              // Only vehicles with a light bar colour get one. The box is drawn unlit at 40
              // percent of that colour, and its size is repeated in the AddPoliceLights call
              // below, so the two must change together.
              engine::Object& bar = AddBox(w, &body, "LightBar", v.lightBarPosition, {0.3f, 0.06f, 0.06f},
                                           {*v.lightBar * 0.4f, "", {1, 1}, true}, PieceCollider::None);
              // Flashing red and blue halves with a siren (the camera's light switch turns it off).
              AddPoliceLights(bar, {0.3f, 0.06f, 0.06f}, &root);
            }

            engine::Object& front = Wheel(w, root, "WheelFront", v.wheelFront, v);
            engine::Object& back = Wheel(w, root, "WheelBack", v.wheelBack, v);
            engine::Object& axleF = w.CreateObject("AxleFront", &root);
            // The axles start at the wheels' positions but are children of the root, not of the
            // wheels, so a wheel that spins or moves does not carry its axle along.
            axleF.node().SetLocalPosition(front.node().localPosition());
            engine::Object& axleB = w.CreateObject("AxleBack", &root);
            axleB.node().SetLocalPosition(back.node().localPosition());
            engine::Object& camTarget = w.CreateObject("CameraTarget", &root);
            camTarget.node().SetLocalPosition(v.cameraTarget);

            auto& bike = root.AddComponent<BikeControl>();
            // Both lists are filled by position: front wheel, back wheel, front axle, back axle,
            // then radius, weight and distance. Swapping two entries would still compile.
            bike.bikeWheels.wheels = {&front, &back, &axleF, &axleB};
            bike.bikeWheels.setting = {v.wheelRadius, v.wheelWeight, v.wheelDistance};
            BikeSetting& s = bike.bikeSetting;
            s.maxWheelie = v.maxWheelie;
            s.speedWheelie = v.speedWheelie;
            s.slipBrake = v.slipBrake;
            s.springs = v.springs;
            s.dampers = v.dampers;
            s.bikePower = v.bikePower;
            s.shiftPower = v.shiftPower;
            s.brakePower = v.brakePower;
            s.shiftCentre = v.shiftCentre;
            s.maxSteerAngle = v.maxSteerAngle;
            s.maxTurn = v.maxTurn;
            s.shiftDownRPM = v.shiftDownRPM;
            s.shiftUpRPM = v.shiftUpRPM;
            s.idleRPM = v.idleRPM;
            s.stiffness = v.stiffness;
            s.automaticGear = v.automaticGear;
            s.gears = v.gears;
            s.LimitBackwardSpeed = v.LimitBackwardSpeed;
            s.LimitForwardSpeed = v.LimitForwardSpeed;
            s.MainBody = &body;
            s.bikeSteer = &steer;
            s.bikerMan = &rider;
            // The follow camera's stunt views.
            engine::Object& views = w.CreateObject("CameraViews", &root);
            // The views keep the order of the data, and the object names count from 1, so
            // cameraSwitchView[0] is "View1".
            for (std::size_t i = 0; i < v.cameraViews.size(); ++i) {
              const CameraViewData& d = v.cameraViews[i];
              engine::Object& view = w.CreateObject("View" + std::to_string(i + 1), &views);
              view.node().SetLocalPosition(d.position);
              // A lookAt point is in the same space as the view's position and takes precedence
              // over the rotation. A view at (0, 2, -5) looking at (0, 1, 0) faces along (0, -1,
              // 5).
              view.node().SetLocalRotation(d.lookAt ? engine::LookRotation(*d.lookAt - d.position) : m::Euler(d.rotation));
              s.cameraSwitchView.push_back(&view);
            }
            // Brake light above the rear wheel, boost emitters beside it.
            const glm::vec3 tail{0.0f, v.wheelBack.y + v.wheelRadius + 0.25f, v.wheelBack.z - 0.12f};
            // Both points are offsets from the rear wheel and move with it. For a wheel at (0,
            // 0.3, -0.7) with radius 0.3, the tail is at (0, 0.85, -0.82) and the exhaust at
            // (0.16, 0.45, -0.6).
            const glm::vec3 exhaust{0.16f, v.wheelBack.y + 0.15f, v.wheelBack.z + 0.1f};
            AddBikeEffects(root, bike, {tail, exhaust});
            bike.SetEnabled(false);
            // Follows the level's path (when the level has one) for the progress bar.
            root.AddComponent<engine::SplineProjector>();
            // The default is an empty function, and calling one would throw, hence the test.
            if (rules) rules(root, v);
          }};
}

}  // namespace game::content
