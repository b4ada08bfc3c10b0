#include "game/state/sound_mixers.h"

namespace game {

const SoundLibrary& SharedSoundLibrary() {
  static const SoundLibrary library = BuildSoundLibrary();
  return library;
}

}  // namespace game
