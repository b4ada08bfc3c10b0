#pragma once
// A flashing light bar with a siren: a 12-step cycle at `time` steps per second,
// red twice, blue twice, then dark for the rest of the cycle. The follow camera's
// light switch turns `activeLight` (LightBar) on and off.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "game/vehicle/light_bar.h"
#include "game/vehicle/vehicle_audio.h"

namespace engine {
class Object;
}

namespace game {

class PoliceLights : public LightBar, public engine::Inspectable {
public:
  float time = 20.0f;  // flash speed: steps per second
  engine::AudioSourcePtr policeAudioSource;
  std::vector<engine::AudioClipPtr> policeAudioClips;
  std::vector<engine::WeakRef<engine::Object>> RedLights, BlueLights;
  float timer = 0.0f;
  int lightNum = 0;
  // The vehicle's sounds: while they are muted (the finish, the revive offer) the siren
  // stays muted even with the lights on.
  engine::WeakRef<VehicleAudio> vehicleAudio;

  void OnCreate() override;
  void OnFrame() override;

  std::string InspectName() const override { return "PoliceLights"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void PickClip();
};

// Gives a vehicle's light bar object its red and blue halves and the flashing with a
// siren (when the world has audio); the siren joins the sounds of the vehicle at `root`.
PoliceLights& AddPoliceLights(engine::Object& bar, glm::vec3 size, engine::Object* root = nullptr);

}  // namespace game
