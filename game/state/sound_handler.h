#pragma once
// The single sound object: one music source, one effects source, the clip tables and
// the named play operations every screen uses through `instance`.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world_instance.h"

namespace game {

class SoundHandler : public engine::Component {
public:
  static engine::WorldInstance<SoundHandler> instance;  // one per world

  engine::AudioSourcePtr bgSource;   // music
  engine::AudioSourcePtr sfxSoruce;  // effects, all as overlapping one-shots
  std::vector<engine::AudioClipPtr> bgClips;     // by music id
  std::vector<engine::AudioClipPtr> sfxClips;    // by sound-effect id
  std::vector<engine::AudioClipPtr> deathClips;
  std::vector<engine::AudioClipPtr> stuntVo;
  engine::AudioClipPtr coinSpent, dailyReward, coinSound, carRewardClip, waterSound, boost, boost2, victory,
      checkPoint;

  void OnCreate() override;

  // Stops the effects (cutting any still sounding) and the music, then starts music `id`.
  void PlayBGSource(int id, bool loop);
  void PlaySFX(int id);
  void StuntVO(int id);
  void DeathClip(int id);
  void PlayCoinSFX();
  void CoinsSpent();
  void DailyReeward();
  void PlayCheckPointSound();
  void WaterSound();
  void BoostSound();
  void BoostSound2();
  void VictorySound();
  // Stops the music and plays the vehicle fanfare once on the music source.
  void CarRewardClip();

private:
  void OneShot(const engine::AudioClipPtr& clip);
  void FromTable(const std::vector<engine::AudioClipPtr>& table, int id, const char* tableName);
};

}  // namespace game
