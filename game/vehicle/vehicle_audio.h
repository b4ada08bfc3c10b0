#pragma once
// The vehicle's sound sources gathered under one object, "AllAudio", a child of the
// vehicle's root: each of its children carries `AudioSources` with the sources it owns
// (the engine layers, nitro, gears and crash; the tyres; the light bar's siren), and
// `VehicleAudio` on "AllAudio" mutes and unmutes them all at once (the finish, the revive
// offer). A source added while they are muted starts muted.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/inspectable.h"

namespace engine {
class Object;
}

namespace game {

class AudioSources : public engine::Component {
public:
  std::vector<engine::AudioSourcePtr> sources;
  // When set and true, unmuting the vehicle leaves these sources muted (a siren whose
  // light bar is off stays silent).
  std::function<bool()> staysMuted;
  void Add(engine::AudioSourcePtr source);  // null is skipped
};

class VehicleAudio : public engine::Component, public engine::Inspectable {
public:
  bool muted() const { return muted_; }
  void SetMuted(bool mute);
  std::string InspectName() const override { return "VehicleAudio"; }
  void Inspect(nlohmann::json& out) const override;

private:
  bool muted_ = false;
};

// The group `name` under the "AllAudio" object of the vehicle whose root is `root`; both
// made on first use (in a template build).
AudioSources& VehicleAudioGroup(engine::Object& root, const std::string& name);
// The VehicleAudio of the vehicle whose root is `root`, or null.
VehicleAudio* VehicleAudioOf(engine::Object& root);

}  // namespace game
