#pragma once
// What the player hears and sees of a vehicle's engine and tyres: the three engine
// layers with their pitch, the nitro hiss and boost emitters, the brake lights, the
// per-surface tyre sounds and dust at each wheel, the axles following the suspension,
// the skid-mark emitters and the crash sound. Hooked into BikeControl's steps; it
// changes no motion.
#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/bike_control.h"

namespace engine {
struct WheelHit;
class World;
}

namespace game {

class BikeEffects : public engine::Component, public engine::Inspectable {
public:
  // The audio source of each wheel's contact effect, made with the effect.
  std::array<engine::AudioSourcePtr, 4> wheelSound;

  // The steps BikeControl calls (public for the tests).
  void BrakeLights();
  void NitroEffects(bool firing);
  void WheelContact(WheelComponent& wheel, bool contact);
  void EngineSound();

  void OnCreate() override;
  void OnDestroy() override;
  void OnCollision(const engine::Collision& collision) override;

  std::string InspectName() const override { return "BikeEffects"; }
  void Inspect(nlohmann::json& out) const override;

private:
  BikeControl* Bike() const { return bike_.get(); }
  void PlaceAxle(WheelComponent& wheel, bool contact, const engine::WheelHit* hit);
  engine::WeakRef<BikeControl> bike_;
};

// Where a vehicle's effects sit, in its root's frame.
struct BikeEffectsPlaces {
  glm::vec3 tail{0.0f, 0.1f, -0.95f};      // brake light
  glm::vec3 exhaust{0.16f, -0.3f, -0.8f};  // the boost emitters at ±x
};

// The standard surfaces: tarmac ("street", and the course's untagged and ramp pieces)
// and loose ground ("dirt", "sand", "grass") that throws material at any speed.
std::vector<HitGround> StandardSurfaces(const engine::World& world);

// Fits a vehicle under construction with its effects: engine sources with the shared
// clips (when the world has audio), brake lights, the boost emitters, the wheel-contact
// effect, the standard surfaces and a BikeEffects. Call after adding its BikeControl.
void AddBikeEffects(engine::Object& root, BikeControl& bike, const BikeEffectsPlaces& places = {});

}  // namespace game
