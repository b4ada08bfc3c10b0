/*
 * Creates a wheel on the nearest rigid body and passes the component's enabling, disabling and
 * destruction on to it. If creation finds no body, wheel_ stays null and the other callbacks do
 * nothing.
 */
#include "engine/physics/wheel_collider.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() = default;

void WheelCollider::OnCreate() {
  PhysicsScene* scene = PhysicsOf(world());
  attached_ = Rigidbody::Above(object());
  // The rigid body's own OnCreate may not have run yet; running it early is fine because it
  // returns at once when called again.
  if (attached_ && !attached_->body()) attached_->OnCreate();
  if (!scene || !attached_ || !attached_->body()) {
    log::Error("wheel " + object().Path() + " has no rigid body above it and does nothing");
    return;
  }
  wheel_ = scene->physics().CreateWheel(*attached_->body(),
                                        attached_->node().InverseTransformPoint(node().position()));
  // Starts switched off, so the wheel takes no load until OnEnable.
  wheel_->SetEnabled(false);
}

void WheelCollider::SyncPlacement() {
  if (wheel_ && attached_) wheel_->SetLocalPosition(attached_->node().InverseTransformPoint(node().position()));
}

void WheelCollider::OnEnable() {
  if (wheel_) wheel_->SetEnabled(true);
}

void WheelCollider::OnDisable() {
  if (wheel_) wheel_->SetEnabled(false);
}

void WheelCollider::OnDestroy() { wheel_.reset(); }

}  // namespace engine
