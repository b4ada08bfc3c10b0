/*
 * On start, loads the stored settings into the sliders, then starts the music and sets its
 * source's volume. Either step is skipped when its object is missing.
 */
#include "game/scenes/track_director.h"

#include "engine/core/world.h"
#include "game/state/sound_handler.h"
#include "game/state/sound_manager.h"

namespace game {

void TrackDirector::OnStart() {
  if (SoundManager* panel = settings.get()) panel->LoadSliders();
  if (SoundHandler* sound = SoundHandler::instance.get()) {
    sound->PlayBGSource(1, true);
    if (sound->bgSource) sound->bgSource->SetVolume(0.6f);
  }
}

}  // namespace game
