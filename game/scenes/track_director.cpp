#include "game/scenes/track_director.h"

#include "engine/core/world.h"
#include "game/state/sound_handler.h"
#include "game/state/sound_mixers.h"
#include "game/state/store_access.h"

namespace game {

void TrackDirector::OnStart() {
  if (auto* mixers = world().service<SoundMixers>()) {
    engine::SettingsStore& store = Store(world());
    mixers->music->SetFloat("MusicVol", SliderToDecibels(store.GetFloat("MusicPrefs")));
    mixers->sfx->SetFloat("SFXVol", SliderToDecibels(store.GetFloat("SFXPrefs")));
  }
  if (SoundHandler* sound = SoundHandler::instance.get()) {
    sound->PlayBGSource(1, true);
    if (sound->bgSource) sound->bgSource->SetVolume(0.6f);
  }
}

}  // namespace game
