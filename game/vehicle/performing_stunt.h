#pragma once
// Stunt settlement: the stunt clips call PerformingStunt's handlers by name at their
// end, each paying once into the gameplay controller's stunt coins; the animator state
// behaviour animation_event releases the rider when a stunt state is left; CountRotation
// logs the whole turns of its object about the vertical axis.
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"

namespace game {

class StuntEndListener;

class PerformingStunt : public engine::Component,
                        public engine::AnimationEventReceiver,
                        public engine::Inspectable {
public:
  static constexpr int kSingleStunt = 20;
  static constexpr int kDoubleStunt = 40;

  // The vehicle's rules component (implements StuntEndListener). Left empty, the first
  // such component on this object or above it is taken at the first stunt end.
  engine::WeakRef<engine::Component> generalScript;

  void StuntDoneNow();        // pays 20
  void StuntDoneNowDouble();  // pays 40
  // Coins this component has paid (also without a gameplay controller, e.g. on the
  // test track, where nothing else records them).
  int paid() const { return paid_; }

  bool OnAnimationEvent(std::string_view function) override;
  std::string InspectName() const override { return "PerformingStunt"; }
  void Inspect(nlohmann::json& out) const override;

private:
  StuntEndListener* Rules();
  void Done(int coins);
  int paid_ = 0;
  int count_ = 0;
};

// Carried by the animator states of the stunt clips.
class animation_event : public engine::StateBehaviour {  // NOLINT: the name the rider's states use
public:
  void OnStateExit(engine::Animator& animator, const std::string& state) override;
};

class CountRotation : public engine::Component, public engine::Inspectable {
public:
  float totalRotation = 0.0f;       // degrees, signed
  glm::vec3 lastPoint{0.0f};        // last flattened forward direction
  float lastTotalRotations = 0.0f;  // totalRotation when last logged

  // Whole turns, toward zero: -725 degrees is -2.
  int nrOfRotations() const { return static_cast<int>(totalRotation) / 360; }

  void OnCreate() override;
  void OnFrame() override;
  // One frame's update with the object's current forward direction.
  void Step(const glm::vec3& forward);
  std::string InspectName() const override { return "CountRotation"; }
  void Inspect(nlohmann::json& out) const override;
};

}  // namespace game
