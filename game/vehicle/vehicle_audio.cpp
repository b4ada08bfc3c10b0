/*
 * Applies one mute state to the sources of a whole vehicle. Groups hang directly below the
 * "AllAudio" object, so the mute walks its children, while a source added to a group reads the
 * state from the group's parent.
 */
#include "game/vehicle/vehicle_audio.h"

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

namespace {
constexpr const char* kAllAudio = "AllAudio";
}  // namespace

void AudioSources::Add(engine::AudioSourcePtr source) {
  if (!source) return;
  if (engine::Object* all = object().parent())
    if (auto* group = all->GetComponent<VehicleAudio>(); group && group->muted()) source->SetMute(true);
  sources.push_back(std::move(source));
}

void VehicleAudio::SetMuted(bool mute) {
  // Stored before the walk, so that Add gives sources which join later the same state.
  muted_ = mute;
  for (std::size_t i = 0; i < object().childCount(); ++i) {
    auto* group = object().child(i)->GetComponent<AudioSources>();
    if (!group) continue;
    // Asked only when unmuting: with mute false and staysMuted returning true, the group's sources
    // get SetMute(true).
    const bool keep = !mute && group->staysMuted && group->staysMuted();
    for (const auto& s : group->sources) s->SetMute(mute || keep);
  }
}

void VehicleAudio::Inspect(nlohmann::json& out) const {
  out["muted"] = muted_;
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < object().childCount(); ++i)
    if (auto* group = object().child(i)->GetComponent<AudioSources>())
      for (const auto& s : group->sources)
        list.push_back({{"name", s->Name()}, {"muted", s->Mute()}, {"playing", s->IsPlaying()}});
  out["sources"] = std::move(list);
}

// Each level is looked up before it is made, so repeated calls with one name share a single group.
AudioSources& VehicleAudioGroup(engine::Object& root, const std::string& name) {
  engine::World& w = root.world();
  engine::Object* all = root.Find(kAllAudio);
  if (!all) {
    all = &w.CreateObject(kAllAudio, &root);
    all->AddComponent<VehicleAudio>();
  }
  engine::Object* group = all->Find(name);
  if (!group) group = &w.CreateObject(name, all);
  if (auto* sources = group->GetComponent<AudioSources>()) return *sources;
  return group->AddComponent<AudioSources>();
}

VehicleAudio* VehicleAudioOf(engine::Object& root) {
  engine::Object* all = root.Find(kAllAudio);
  return all ? all->GetComponent<VehicleAudio>() : nullptr;
}

}  // namespace game
