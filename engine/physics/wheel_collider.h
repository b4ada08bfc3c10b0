#pragma once
// A physics wheel on the nearest Rigidbody above this object, at this object's place.
// Enabling and disabling the component switches the wheel.
#include <memory>

#include "engine/core/component.h"

namespace engine {

class PhysicsWheel;
class Rigidbody;

class WheelCollider : public Component {
public:
  WheelCollider();
  ~WheelCollider() override;
  PhysicsWheel* wheel() const { return wheel_.get(); }
  // Re-reads this object's place in the body (after moving it).
  void SyncPlacement();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  std::unique_ptr<PhysicsWheel> wheel_;
  Rigidbody* attached_ = nullptr;
};

}  // namespace engine
