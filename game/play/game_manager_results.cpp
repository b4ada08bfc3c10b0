// The end of a run: the finish sequence, the payout, the level-complete panel's
// counters, the next level opened and the doubled reward.
#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/ui/text.h"
#include "game/play/game_manager.h"
#include "game/ads/analytics_events.h"
#include "game/play/play_labels.h"
#include "game/vehicle/play_links.h"
#include "game/state/coins.h"
#include "game/state/game_stat.h"
#include "game/state/sound_handler.h"
#include "game/state/store_access.h"
#include "game/vehicle/bike_control.h"

namespace game {

namespace {

// Counts from 0, and is 0 without a GameStat. The mission events and the reward formula add 1 to
// it.
int LevelId() { return GameStat::instance ? GameStat::instance->levelId : 0; }

void Event(const std::string& e) {
  if (GameStat::instance) GameStat::instance->CustomEvent(e);
}

void CoinSound() {
  if (SoundHandler* s = SoundHandler::instance.get()) s->PlayCoinSFX();
}

}  // namespace

// Runs in two stages: the finish effects at once, then after 2 s the vehicle gives way to its
// display model. GameOver adds 3 s more, so the level-complete panel opens about 5 s of game time
// after the finish.
engine::Routine GameManager::FinishSequence() {
  // Stopped before anything else, so the celebration does not count into the ride time that
  // RecordRide stores.
  StopRideClock();
  gameOver = true;
  if (ui.rePos) ui.rePos->SetActive(false);
  engine::Object* bike = playerObject();
  // The drag climbs from its current value to 4 within a second, which slows the vehicle down
  // gradually.
  if (bike)
    if (auto* rb = bike->GetComponent<engine::Rigidbody>(); rb && rb->body())
      StartRoutine(AnimateRigidbody(rb, 1.0f, rb->body()->Drag(), 4.0f));
  FinishLink* finish = FindLink<FinishLink>(finishObj.get());
  if (finish) finish->EnableFinishAnimation();
  engine::Object* camObj = playerBikeData.bikeCamera.get();
  // Picks the closing view: 1 and 2 set the follow camera's switch to 1 and 3, while 0 changes
  // over to the separate finish camera.
  int r = world().random().Range(0, 3);
  if (auto* cam = FindLink<FollowCameraLink>(camObj); cam && r > 0) {
    cam->SetSwitch(r == 2 ? 3 : 1);
  } else if (r == 0 && camObj) {
    // Only the camera component is turned off, not its object, because the finish camera is a
    // child of that same object.
    if (auto* camera = camObj->GetComponent<engine::CameraComponent>()) camera->SetEnabled(false);
    if (engine::Object* finishCam = camObj->child(2)) finishCam->SetActive(true);
  }
  for (auto& o : ui.objsToOffOnComplete)
    if (o) o->SetActive(false);
  // The driving buttons go with the rest of the ride's interface: nothing drives now.
  ActiveBikeControls(false);
  if (finish) {
    finish->ApplyFinishMaterials();
    finish->ShowParticle();
  }
  if (playerBikeData.celebtarionVO) playerBikeData.celebtarionVO->SetActive(true);
  SetVehicleSoundsMuted(true);
  co_await engine::WaitSeconds{2};
  // Fetched anew instead of reusing `bike`, as the vehicle may have gone during the 2 s wait.
  if (engine::Object* b = playerObject()) b->SetActive(false);
  if (finish) finish->ShowCelebration();
  if (SoundHandler* sound = SoundHandler::instance.get(); sound && !sound->stuntVo.empty())
    sound->StuntVO(world().random().Range(0, static_cast<int>(sound->stuntVo.size())));
  if (finish) finish->SetVictory(world().random().Range(1, 3));
  int vehicle = GameStat::instance ? GameStat::instance->vehicleId : 0;
  // The sign is tested before the cast, since a negative id would turn into a huge index.
  if (vehicle >= 0 && static_cast<std::size_t>(vehicle) < playerBikeData.finishBikes.size()) {
    if (auto& shown = playerBikeData.finishBikes[static_cast<std::size_t>(vehicle)]) shown->SetActive(true);
  } else {
    engine::log::Warning("vehicle " + std::to_string(vehicle) + " has no finish model");
  }
  StartRoutine(GameOver(true, 3));
}

engine::Routine GameManager::GameOver(bool temp, float duraiton) {
  // A run ends once: the revive offer's two countdowns (the controller's and the panel's
  // own) must not pay a failed run twice.
  if (runEnded_) co_return;
  // Set before the wait below, so a second call arriving during the delay already finds it and
  // returns.
  runEnded_ = true;
  if (SoundHandler* sound = SoundHandler::instance.get()) {
    if (sound->bgSource) {
      sound->bgSource->Stop();
      sound->bgSource->SetVolume(1);
    }
    sound->VictorySound();
  }
  if (playerBikeData.boostParticle1) playerBikeData.boostParticle1->SetActive(false);
  if (BikeControl* control = activePlayer.get()) control->HandleBikeSounds(true);
  if (auto* rules = FindLink<VehicleRulesLink>(playerObject()))
    if (engine::Object* nitro = rules->nitro()) nitro->SetActive(false);
  // A duration of 0 or less still gives up one frame before the panel opens.
  if (duraiton > 0) co_await engine::WaitSeconds{duraiton};
  else co_await engine::NextFrame{};
  CompletedFun(temp);
}

// The payment at the end depends on CompleteLevel having run up to its wait inside StartRoutine:
// that part sets totalReward, and its counters read the balance as it was before the payment. Keep
// new waits in CompleteLevel behind that work.
void GameManager::CompletedFun(bool temp) {
  if (temp) {
    StartRoutine(CompleteLevel());
  } else {
    // A failed run earns no level reward, but the coins from stunts are still paid.
    reward = 0;
    totalReward = stuntReward;
    SetLabel(ui.stuntRewardText2, std::to_string(stuntReward));
    SetLabel(ui.rewardText2, std::to_string(reward));
    SetLabel(ui.totalRewardText2, std::to_string(totalReward));
    if (ui.levelFail) ui.levelFail->SetActive(true);
    PlayBGSource(5, false);
    Event(events::FailedMission(LevelId() + 1));
  }
  PayCoins(Store(world()), totalReward);
}

engine::Routine GameManager::CompleteLevel() {
  if (playerBikeData.celebtarionVO) playerBikeData.celebtarionVO->SetActive(false);
  // Grows with the level: id 0 pays 350 and id 2 pays 1050, with the stunt coins added on top.
  reward = 350 * (LevelId() + 1);
  totalReward = reward + stuntReward;
  RecordRide();
  LevelAnimations();
  LevelUnocked();
  PlayBGSource(4, false);
  Event(events::CompletedMission(LevelId() + 1));
  co_await engine::NextFrame{};
}

// The finished run against the stored best (written only when beaten) and the level's
// medal times, on the panel's time lines. Medals pay nothing.
void GameManager::RecordRide() {
  const int level = LevelId();
  const int vehicle = GameStat::instance ? GameStat::instance->vehicleId : 0;
  engine::SettingsStore& store = Store(world());
  RideResult r;
  r.time = rideTime;
  // Read before RecordRideTime, which may overwrite the stored time. The difference on the panel
  // is taken against this earlier value.
  r.bestBefore = BestTime(store, level, vehicle);
  r.newBest = RecordRideTime(store, level, vehicle, rideTime);
  r.medal = MedalFor(LevelMedals(), rideTime);
  // The time shown as best. With 62 s stored, a run of 60.5 s shows 60.5, a difference of minus
  // 1.5 and the new-best mark; a run of 63 s shows 62 and a difference of plus 1. A first ride
  // shows its own time with no difference.
  const double best = r.newBest || !r.bestBefore ? rideTime : *r.bestBefore;
  SetLabel(ui.rideTimeText, FormatRideTime(r.time));
  std::string bestLine = FormatRideTime(best);
  if (!r.bestBefore) bestLine += "  NEW BEST";
  else bestLine += "  " + FormatTimeDifference(r.time - *r.bestBefore) + (r.newBest ? "  NEW BEST" : "");
  SetLabel(ui.bestTimeText, bestLine);
  std::string medal = r.medal;
  // The cast matters because toupper is undefined for negative char values.
  for (char& ch : medal) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  SetLabel(ui.medalText, medal.empty() ? "-" : medal);
  rideResult_ = r;
  if (r.newBest) SaveBestReplay();
}

// Only shows the payout; CompletedFun makes the payment. Dividing by 15 keeps larger counts to
// about the same length: a reward of 700 moves in steps of 46, reaches 736 on the sixteenth and
// settles on 700.
void GameManager::LevelAnimations() {
  // Must be the balance before the payment, because the coin counter's target adds totalReward to
  // it.
  int c = ReadCoins(Store(world()));
  if (ui.levelComplete) ui.levelComplete->SetActive(true);
  StartRoutine(ScoreUpdater(stuntReward / 2, stuntReward, ui.stuntRewardText, 2));
  StartRoutine(TotalRewardUpdater(0, ui.rewardText, reward / 15, reward, 2, ui.levelNo));
  StartRoutine(TotalRewardUpdater(0, ui.totalRewardText, totalReward / 15, totalReward, 2.2f, ui.levelNo));
  StartRoutine(TotalRewardUpdater(c, ui.totalCoinText, totalReward / 15, AddCoins(c, totalReward), 2.2f, ui.coinImg1));
}

// Counts in steps of 5 and stops on the last count (never writes `reward` itself).
engine::Routine GameManager::ScoreUpdater(int cointStart, int target, TextRef txt, float delay) {
  co_await engine::WaitSeconds{delay};
  int count = cointStart;
  for (;;) {
    if (count < target) {
      count += 5;
      SetLabel(txt, std::to_string(count));
      CoinSound();
    }
    co_await engine::WaitSeconds{0.06};
    if (count >= target) break;
  }
}

// Counts in steps of `increment`, overshoots by less than a step, then settles on
// `rewards`. A step below 1 counts by 1, so a small total cannot stall the counter.
engine::Routine GameManager::TotalRewardUpdater(int cointStart, TextRef countText, int increment, int rewards,
                                                float delay, ObjectRef img) {
  co_await engine::WaitSeconds{delay};
  // Shown only after the delay, so the image is up just while the number moves.
  if (img) img->SetActive(true);
  const int step = std::max(1, increment);
  int count = cointStart;
  for (;;) {
    if (count < rewards) {
      count = AddCoins(count, step);  // the coin label may count up to the int maximum
      SetLabel(countText, std::to_string(count));
      CoinSound();
    }
    co_await engine::WaitSeconds{0.06};
    // Tested after the wait, so a call with nothing to count still takes one 0.06 s beat before
    // the final label is written.
    if (count >= rewards) break;
  }
  if (img) img->SetActive(false);
  SetLabel(countText, std::to_string(rewards));
}

// Moves the stored progress on only when the level just finished is the one it points to;
// replaying an earlier level changes nothing.
void GameManager::LevelUnocked() {
  GameStat* stat = GameStat::instance.get();
  if (!stat) return;
  engine::SettingsStore& store = Store(world());
  int p = store.GetInt(stat->mode1Pref);
  if (stat->levelId != p) return;
  // Capped at totalLevels. With 10 levels, finishing id 3 stores 4 and finishing id 9 stores 10,
  // which no id from 0 to 9 matches again.
  store.SetInt(stat->mode1Pref, p + 1 >= stat->totalLevels ? stat->totalLevels : p + 1);
}

void GameManager::DoubleReward() {
  // The fields are doubled first because the counters below take their targets by value when they
  // are created.
  reward *= 2;
  stuntReward *= 2;
  totalReward *= 2;
  engine::SettingsStore& store = Store(world());
  // Read before PayCoins, so the coin label climbs from the old balance to the new one instead of
  // adding the payment twice.
  int c = ReadCoins(store);
  StartRoutine(ScoreUpdater(stuntReward / 2, stuntReward, ui.stuntRewardText, 0.2f));
  StartRoutine(TotalRewardUpdater(0, ui.rewardText, 30, reward, 0.2f, ui.levelNo));
  // Starts at half the doubled total, which is the figure the panel had already reached. Steps are
  // a fixed 30 here, so going from 750 to 1500 takes 25 of them, about 1.5 s.
  StartRoutine(TotalRewardUpdater(totalReward / 2, ui.totalRewardText, 30, totalReward, 0.4f, ui.levelNo));
  StartRoutine(TotalRewardUpdater(c, ui.totalCoinText, 30, AddCoins(c, totalReward), 0.4f, ui.coinImg1));
  PayCoins(store, totalReward);
  Event(events::DoubleRewardWatchVideo);
}

}  // namespace game
