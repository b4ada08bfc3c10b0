/*
 * Turns slider values into decibels: 1 gives 0, 0.1 gives -20.
 */
#include "game/state/sound_mixers.h"

#include <cmath>

namespace game {

float SliderToDecibels(float value) {
  // Written as a negated test so that NaN also lands on the silent floor.
  if (!(value > 0.0001f)) return engine::AudioMixer::kSilentDecibels;
  return 20.0f * std::log10(value);
}

}  // namespace game
