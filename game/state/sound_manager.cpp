#include "game/state/sound_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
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
  if (qualityPrefs < 0 || qualityPrefs > 2) {
    engine::log::Warning("stored \"Quality\" " + std::to_string(qualityPrefs) + " is outside 0..2; showing 1");
    qualityPrefs = 1;
  }
  ShowQuality();
}

void SoundManager::SetMusic() {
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
  if (id != 0) q = q - 1 < 0 ? 2 : q - 1;
  else q = q + 1 > 2 ? 0 : q + 1;
  qualityPrefs = q;
  ShowQuality();
  Store(world()).SetInt("Quality", qualityPrefs);
}

void SoundManager::ShowQuality() {
  if (qualityText) qualityText->text = qualityStrings[static_cast<std::size_t>(qualityPrefs)];
}

}  // namespace game
