/*
 * Steps a counter through the flash cycle and shows the lamps of the current step, while looping
 * the siren beside it. AddPoliceLights builds the lamps and the sound source and ties the siren to
 * the vehicle's sound group; OnFrame then works from the fields it filled. Two switches can
 * silence the siren, activeLight and the vehicle's group, and OnFrame unmutes it when neither
 * does.
 */
#include "game/vehicle/police_lights.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/light_component.h"
#include "game/sound_library/sound_library.h"
#include "game/state/sound_mixers.h"
#include "game/pieces/course_pieces.h"

namespace game {

namespace {

void SetLights(std::vector<engine::WeakRef<engine::Object>>& lights, bool on) {
  for (auto& l : lights)
    if (l) l->SetActive(on);
}

}  // namespace

void PoliceLights::PickClip() {
  if (!policeAudioSource || policeAudioClips.empty()) return;
  // The pick indexes the list directly, so Range has to leave out its upper bound: two clips give
  // 0 or 1.
  const int pick = world().random().Range(0, static_cast<int>(policeAudioClips.size()));
  policeAudioSource->SetClip(policeAudioClips[static_cast<std::size_t>(pick)]);
}

void PoliceLights::OnCreate() {
  if (policeAudioSource && !policeAudioClips.empty()) {
    PickClip();
    policeAudioSource->Play();
  }
}

void PoliceLights::OnFrame() {
  if (!activeLight) {
    // The mute check makes this run once per switch-off instead of on each dark frame; the next
    // switch-on then sounds with the newly picked clip.
    if (policeAudioSource && !policeAudioSource->Mute()) {
      PickClip();
      policeAudioSource->SetMute(true);
    }
    SetLights(RedLights, false);
    SetLights(BlueLights, false);
    return;
  }
  const float dt = static_cast<float>(world().clock().deltaTime);
  // MoveTowards stops exactly at its target, so the equality test below holds. At 20 steps a
  // second a 0.02 s frame takes off 0.4: 1, 0.6, 0.2, 0. The excess is dropped and a frame
  // advances at most one step, so long frames slow the flashing.
  timer = engine::math::MoveTowards(timer, 0.0f, dt * time);
  if (timer == 0.0f) {
    timer = 1.0f;
    lightNum = lightNum % 12 + 1;
  }
  if (policeAudioSource) {
    const VehicleAudio* all = vehicleAudio.get();
    if (!all || !all->muted()) policeAudioSource->SetMute(false);
    if (!policeAudioSource->IsPlaying()) policeAudioSource->Play();
  }
  switch (lightNum) {
    case 1:
    case 3:
      SetLights(RedLights, true);
      SetLights(BlueLights, false);
      break;
    case 5:
    case 7:
      SetLights(BlueLights, true);
      SetLights(RedLights, false);
      break;
    case 2:
    case 4:
    case 6:
    case 8:
      SetLights(RedLights, false);
      SetLights(BlueLights, false);
      break;
    // Step 8 and the switched-off branch both leave the lamps dark, so leaving them alone here
    // keeps them dark.
    default:
      break;  // 9 to 12: as they were
  }
}

void PoliceLights::Inspect(nlohmann::json& out) const {
  out["activeLight"] = activeLight;
  out["lightNum"] = lightNum;
  auto lit = [](const std::vector<engine::WeakRef<engine::Object>>& v) {
    for (auto& l : v)
      if (l && l->activeSelf()) return true;
    return false;
  };
  out["red"] = lit(RedLights);
  out["blue"] = lit(BlueLights);
}

PoliceLights& AddPoliceLights(engine::Object& bar, glm::vec3 size, engine::Object* root) {
  engine::World& w = bar.world();
  auto& lights = bar.AddComponent<PoliceLights>();
  // Each lamp is half the bar wide and centred a quarter out: a bar 1.2 wide gets two 0.6 boxes at
  // -0.3 and 0.3, meeting in the middle.
  const glm::vec3 half{size.x * 0.5f, size.y * 1.6f, size.z * 1.6f};
  const std::pair<glm::vec4, float> sides[] = {{{1.0f, 0.1f, 0.08f, 1.0f}, -1.0f}, {{0.15f, 0.35f, 1.0f, 1.0f}, 1.0f}};
  for (const auto& [color, side] : sides) {
    engine::Object& lamp =
        AddBox(w, &bar, side < 0 ? "Red" : "Blue", {side * size.x * 0.25f, 0, 0}, half, {color, "", {1, 1}, true},
               PieceCollider::None);
    auto& light = lamp.AddComponent<engine::LightComponent>();
    light.color = glm::vec3(color);
    light.intensity = 6.0f;
    light.range = 9.0f;
    lamp.SetActive(false);
    (side < 0 ? lights.RedLights : lights.BlueLights).emplace_back(&lamp);
  }
  if (auto* audio = w.service<engine::AudioSystem>()) {
    lights.policeAudioSource = audio->CreateSource("Siren");
    lights.policeAudioSource->SetLoop(true);
    lights.policeAudioSource->SetVolume(0.35f);
    if (auto* mixers = w.service<SoundMixers>()) lights.policeAudioSource->SetOutputMixer(mixers->sfx);
    for (const char* name : {"siren[0]", "siren[1]"})
      if (auto clip = SoundClipsOf(w).Find(name)) lights.policeAudioClips.push_back(clip);
  }
  if (root) {
    AudioSources& siren = VehicleAudioGroup(*root, "Siren");
    siren.Add(lights.policeAudioSource);
    // A weak reference, because the sound group may outlive the bar; once the bar is gone the
    // siren counts as muted.
    engine::WeakRef<PoliceLights> self(&lights);
    siren.staysMuted = [self] { return !self || !self->activeLight; };
    lights.vehicleAudio = VehicleAudioOf(*root);
  }
  return lights;
}

}  // namespace game
