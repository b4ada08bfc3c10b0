/*
 * Routes play requests to two audio sources. Effects end in OneShot on the effects source, those
 * chosen by number after a range check in FromTable, while music and the vehicle fanfare use the
 * music source. The sources and clips are public fields filled from outside, and a source or
 * single clip left unset makes an effect call silent.
 */
#include "game/state/sound_handler.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

engine::WorldInstance<SoundHandler> SoundHandler::instance;

void SoundHandler::OnCreate() { engine::ClaimInstance(instance, this); }

void SoundHandler::OneShot(const engine::AudioClipPtr& clip) {
  if (sfxSoruce && clip) sfxSoruce->PlayOneShot(clip);
}

// An id outside a table is a content fault of the scene: logged once per call, no sound.
void SoundHandler::FromTable(const std::vector<engine::AudioClipPtr>& table, int id, const char* tableName) {
  // With a table of 5 clips, ids 0 to 4 pass and 5 is refused; the sign test comes first, so the
  // cast only sees ids of 0 or more.
  if (id < 0 || static_cast<std::size_t>(id) >= table.size()) {
    engine::log::Warning(std::string("sound id ") + std::to_string(id) + " is outside " + tableName + " (size " +
                         std::to_string(table.size()) + ")");
    return;
  }
  OneShot(table[static_cast<std::size_t>(id)]);
}

void SoundHandler::PlayBGSource(int id, bool loop) {
  if (sfxSoruce) sfxSoruce->Stop();
  if (!bgSource) return;
  bgSource->Stop();
  // The previous music has already stopped here, so a bad id leaves silence, not the old track.
  if (id < 0 || static_cast<std::size_t>(id) >= bgClips.size()) {
    engine::log::Warning("music id " + std::to_string(id) + " is outside bgClips (size " +
                         std::to_string(bgClips.size()) + ")");
    return;
  }
  bgSource->SetLoop(loop);
  bgSource->SetClip(bgClips[static_cast<std::size_t>(id)]);
  bgSource->Play();
}

void SoundHandler::PlaySFX(int id) { FromTable(sfxClips, id, "sfxClips"); }
void SoundHandler::StuntVO(int id) { FromTable(stuntVo, id, "stuntVo"); }
void SoundHandler::DeathClip(int id) { FromTable(deathClips, id, "deathClips"); }
void SoundHandler::PlayCoinSFX() { OneShot(coinSound); }
void SoundHandler::CoinsSpent() { OneShot(coinSpent); }
void SoundHandler::DailyReeward() { OneShot(dailyReward); }
void SoundHandler::PlayCheckPointSound() { OneShot(checkPoint); }
void SoundHandler::WaterSound() { OneShot(waterSound); }
void SoundHandler::BoostSound() { OneShot(boost); }
void SoundHandler::BoostSound2() { OneShot(boost2); }
void SoundHandler::VictorySound() { OneShot(victory); }

// The music stops even when the fanfare clip is unset, and nothing here starts it again: that
// takes another PlayBGSource call.
void SoundHandler::CarRewardClip() {
  if (!bgSource) return;
  bgSource->Stop();
  if (carRewardClip) bgSource->PlayOneShot(carRewardClip);
}

}  // namespace game
