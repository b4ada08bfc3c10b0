/*
 * Keeps the volume and quality settings in step between the panel's controls, the settings store
 * and the mixers. AddSoundSettings wires a panel, OnEnable loads the stored values into it, and
 * each change is written straight back to the store. Volumes are stored as raw slider values and
 * become decibels only on the way to a mixer.
 */
#include "game/state/sound_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/state/sound_mixers.h"
#include "game/state/store_access.h"

namespace game {

void SoundManager::LoadSliders() {
  engine::SettingsStore& store = Store(world());
  if (musicSlider) musicSlider->SetValue(store.GetFloat("MusicPrefs"));
  if (sfxSlider) sfxSlider->SetValue(store.GetFloat("SFXPrefs"));
  SetMusic();
  SetSFX();
}

void SoundManager::OnEnable() {
  LoadSliders();
  engine::SettingsStore& store = Store(world());
  qualityPrefs = store.GetInt("Quality");
  // qualityPrefs indexes the three entries of qualityStrings, so a bad value is replaced before
  // ShowQuality. The store keeps the bad value until a quality button is pressed.
  if (qualityPrefs < 0 || qualityPrefs > 2) {
    engine::log::Warning("stored \"Quality\" " + std::to_string(qualityPrefs) + " is outside 0..2; showing 1");
    qualityPrefs = 1;
  }
  ShowQuality();
}

void SoundManager::SetMusic() {
  // Without a slider there is no value to save, so the stored volume stays as it is. Without a
  // mixer the value is still saved.
  if (!musicSlider) return;
  float v = musicSlider->value();
  Store(world()).SetFloat("MusicPrefs", v);
  if (musicMixer) musicMixer->SetFloat("MusicVol", SliderToDecibels(v));
}

void SoundManager::SetSFX() {
  if (!sfxSlider) return;
  float v = sfxSlider->value();
  Store(world()).SetFloat("SFXPrefs", v);
  if (sfxMixer) sfxMixer->SetFloat("SFXVol", SliderToDecibels(v));
}

void SoundManager::SetQualitySettings(int id) {
  int q = qualityPrefs;
  // Both directions wrap: next from 2 reaches 3 and becomes 0, previous from 0 reaches -1 and
  // becomes 2.
  if (id != 0) q = q - 1 < 0 ? 2 : q - 1;
  else q = q + 1 > 2 ? 0 : q + 1;
  qualityPrefs = q;
  ShowQuality();
  Store(world()).SetInt("Quality", qualityPrefs);
}

void SoundManager::ShowQuality() {
  // The index is not checked here, so callers must have qualityPrefs within 0..2.
  if (qualityText) qualityText->text = qualityStrings[static_cast<std::size_t>(qualityPrefs)];
}

SoundManager& AddSoundSettings(engine::Object& panel, engine::Slider& music, engine::Slider& sfx,
                               engine::Text* quality, engine::Button* next, engine::Button* prev) {
  auto& manager = panel.AddComponent<SoundManager>();
  if (auto* mixers = panel.world().service<SoundMixers>()) {
    manager.musicMixer = mixers->music;
    manager.sfxMixer = mixers->sfx;
  }
  manager.musicSlider = &music;
  manager.sfxSlider = &sfx;
  if (quality) manager.qualityText = quality;
  // The listeners hold a weak reference and test it, so a control that outlives the manager does
  // nothing.
  engine::WeakRef<SoundManager> m(&manager);
  music.onValueChanged.AddListener([m](float) { if (m) m->SetMusic(); });
  sfx.onValueChanged.AddListener([m](float) { if (m) m->SetSFX(); });
  if (next) next->onClick.AddListener([m] { if (m) m->SetQualitySettings(0); });
  if (prev) prev->onClick.AddListener([m] { if (m) m->SetQualitySettings(1); });
  return manager;
}

}  // namespace game
