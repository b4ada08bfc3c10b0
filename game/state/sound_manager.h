#pragma once
// The settings panel's controller: the music and effect sliders drive two mixers in
// decibels, and a three-step quality choice wraps both ways. All three are stored.
#include <array>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Button;
class Object;
class Slider;
class Text;
}  // namespace engine

namespace game {

class SoundManager : public engine::Component {
public:
  bool menu = false;  // set on the menu's panel; nothing reads it
  engine::AudioMixerPtr musicMixer;  // exposes "MusicVol"
  engine::AudioMixerPtr sfxMixer;    // exposes "SFXVol"
  engine::WeakRef<engine::Slider> musicSlider;
  engine::WeakRef<engine::Slider> sfxSlider;
  std::array<std::string, 3> qualityStrings{"Low", "Medium", "High"};
  engine::WeakRef<engine::Text> qualityText;
  int qualityPrefs = 1;

  // Each time the panel is shown: sliders and quality step from the store.
  void OnEnable() override;
  // Sets the sliders to the stored values, then SetMusic and SetSFX once each: a slider
  // fires its change only when its value changes, so one already at the stored value
  // would leave its mixer unwritten. Every scene that loads the sliders calls this.
  void LoadSliders();
  // Bound to the sliders' value changes.
  void SetMusic();
  void SetSFX();
  // Bound to the quality buttons: 0 = next step, any other value = previous step.
  void SetQualitySettings(int id);

private:
  void ShowQuality();
};

// Puts a SoundManager on a settings panel and binds its controls: the sliders to the
// mixers, the quality buttons (either may be null) to the next and previous step.
SoundManager& AddSoundSettings(engine::Object& panel, engine::Slider& music, engine::Slider& sfx,
                               engine::Text* quality, engine::Button* next, engine::Button* prev);

}  // namespace game
