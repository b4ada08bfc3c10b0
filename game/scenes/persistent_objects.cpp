/*
 * Creates the game state, the Firebase and ads objects, and the sound handler with its sources and
 * clips. The first three are built on every call, the sound handler only when none is alive. The
 * audio system and the mixers are looked up as world services, so they must be registered before
 * this runs for the sound to be set up.
 */
#include <algorithm>
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "game/ads/firebase_handler.h"
#include "game/content/content_library.h"
#include "game/ads/initialize_ads.h"
#include "game/scenes/scenes.h"
#include "game/state/game_stat.h"
#include "game/state/sound_handler.h"
#include "game/sound_library/sound_library.h"
#include "game/state/sound_mixers.h"

namespace game {

void BuildPersistentObjects(engine::World& world) {
  world.Build("GameStat", [](engine::Object& o) {
    // The ids start at the first level and vehicle, and a negative level total is raised to 0.
    auto& stat = o.AddComponent<GameStat>();
    stat.levelId = 0;
    stat.vehicleId = 0;
    // The index of the last level: refused level files are already left out.
    stat.totalLevels = std::max(0, content::GameContent(o.world()).totalLevels());
    stat.mode1Pref = "Mode1Pref";
  });
  world.Build("FirebaseHandler", [](engine::Object& o) { o.AddComponent<FirebaseHandler>(); });
  world.Build("InitializeAds", [](engine::Object& o) { o.AddComponent<InitializeAds>(); });
  if (SoundHandler::instance) return;  // the surviving one has its sources already

  auto* audio = world.service<engine::AudioSystem>();
  auto* mixers = world.service<SoundMixers>();
  world.Build("SoundHandler", [&](engine::Object& o) {
    auto& sound = o.AddComponent<SoundHandler>();
    // This leaves only the callback: without an audio system the SoundHandler still exists, but
    // with no sources or clips.
    if (!audio) return;
    const SoundLibrary& lib = SoundClipsOf(o.world());
    sound.bgSource = audio->CreateSource("Music");
    // Music and effects are sent to separate mixers, so a change to one mixer leaves the other
    // alone; without the mixers service none is set.
    if (mixers) sound.bgSource->SetOutputMixer(mixers->music);
    sound.sfxSoruce = audio->CreateSource("SFX");
    if (mixers) sound.sfxSoruce->SetOutputMixer(mixers->sfx);
    sound.bgClips = lib.bgClips;
    sound.sfxClips = lib.sfxClips;
    sound.deathClips = lib.deathClips;
    sound.stuntVo = lib.stuntVo;
    sound.coinSpent = lib.coinSpent;
    sound.dailyReward = lib.dailyReward;
    sound.coinSound = lib.coinSound;
    sound.carRewardClip = lib.carRewardClip;
    sound.waterSound = lib.waterSound;
    sound.boost = lib.boost;
    sound.boost2 = lib.boost2;
    sound.victory = lib.victory;
    sound.checkPoint = lib.checkPoint;
  });
}

}  // namespace game
