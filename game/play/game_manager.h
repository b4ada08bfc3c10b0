#pragma once
// The controller of the gameplay scene (scene 2): builds the level, runs the opening
// cutscene or the start countdown, creates the vehicle, dispatches the in-game
// commands, pays the result, puts the vehicle back after a fall, runs the revive offer
// and the nitro boost. Every other script of the scene reaches it through `instance`.
//
// Operations returning a Routine are timed routines: start them on a component
// (usually this one: `gm.StartRoutine(gm.ShaderWork())`); the starter owns them.
// All waits are game time unless the comment says real time.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/routine.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"
#include "engine/core/world_instance.h"
#include "game/play/level_stat.h"
#include "game/state/best_times.h"
#include "game/state/replay_file.h"
#include "game/vehicle/course_host.h"

namespace engine {
class Object;
class Rigidbody;
class Slider;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class BikeControl;

using ObjectRef = engine::WeakRef<engine::Object>;
using TextRef = engine::WeakRef<engine::Text>;
using ImageRef = engine::WeakRef<engine::UiImage>;

// The gameplay interface objects, filled by the scene.
struct UIPortion {
  ObjectRef skip;                 // skips the cutscene; shown 2 s into it
  ObjectRef revivePanel;
  ObjectRef popUpMsg;             // its first child's first child carries the label
  ImageRef reviveFiller;          // revive ring, fill 1 to 0
  TextRef reviveText;             // revive seconds
  TextRef stuntRewardText, rewardText, totalRewardText;     // level-complete panel
  TextRef totalCoinText;          // the coin balance
  TextRef rideTimeText, bestTimeText, medalText;  // level-complete panel: this run, the best, the medal
  TextRef stuntRewardText2, rewardText2, totalRewardText2;  // level-failed panel
  TextRef totalRewardTextPause;   // the coin balance on the pause panel
  ObjectRef coinImg1;             // shown while the balance counts up
  ObjectRef levelNo;              // first child: "Level: " + number
  ObjectRef rePos;                // reposition button; first child: health
  ObjectRef pauseScreen, levelComplete, levelFail;
  ObjectRef loadingScreen;
  ImageRef loadingBar;            // the loading panel's progress, fill 0 to 1 (may be empty)
  std::vector<ObjectRef> objsToOffOnComplete;
  ImageRef cutsceneFade;          // full-screen fade image
  engine::WeakRef<engine::Slider> musicSlider, sfxSlider;
  ObjectRef game_Ui;              // the driving interface
};

// The vehicle record, filled by the scene.
struct PlayerBikeData {
  std::vector<ObjectRef> bikeObjs;  // on-screen control objects; entry 2 shows with the starting camera
  ObjectRef startPos;               // where the vehicle is created (position and rotation)
  std::vector<engine::Template> bikePrafabs;  // by vehicleId
  std::vector<ObjectRef> finishBikes;         // finish display models, by vehicleId
  ObjectRef bikeCamera;             // the follow camera's object (FollowCameraLink, a camera, child 2 the finish camera)
  ObjectRef boostParticle1, boostParticle2;  // boosters and stunts; nitro
  ObjectRef celebtarionVO;
  ObjectRef starting_cam, cam_list;
  ObjectRef counting_mesh;          // children 0, 1, 2: the countdown steps
};

class GameManager : public engine::Component, public engine::Inspectable, public CourseHost {
public:
  static engine::WorldInstance<GameManager> instance;  // the running gameplay scene's, per world

  std::vector<engine::Template> levels;  // by levelId
  ObjectRef startObj;
  ObjectRef finishObj;                   // carries the finish display (FinishLink)
  engine::WeakRef<LevelStat> activeLevel;   // set by code
  ObjectRef splineComputer;                 // set by code: the level's path, or empty
  engine::WeakRef<engine::Component> totalDistance;  // the distance tracker (DistanceLink)
  engine::WeakRef<BikeControl> activePlayer;         // set by code
  ObjectRef activeCharacter;                         // set by code: the rider
  ObjectRef lastCheckPoint;   // where a fallen vehicle is put back; set by the vehicle's checkpoints
  bool showCutscene = false;
  bool gameOver = false;
  bool inWater = false;
  bool stunt = false, stunt2 = false;  // set and cleared by the vehicle's stunt handling
  bool useBoost = false;               // nitro key held; set by the follow camera
  ImageRef nosImg;                     // nitro gauge, fill 0..1
  int reward = 0, stuntReward = 0, totalReward = 0;
  UIPortion ui;
  PlayerBikeData playerBikeData;

  // --- ride time: real seconds while the game runs (paused and ad time left out, the
  // nitro's faster game time counted as the player felt it), from the end of the
  // countdown or cutscene to the finish ---------------------------------------------
  double rideTime = 0;
  bool riding() const { return riding_; }
  void StartRideClock();
  // The level's target times (none for a level without them).
  MedalTimes LevelMedals() const;
  // The keys recorded since the scene's first frame (the ride's input stream), and
  // whether this scene plays a replay instead of the keyboard.
  const std::vector<ReplayEvent>& recordedInput() const { return recorded_; }
  bool playingReplay() const { return playback_.has_value(); }
  // The finished run as a replay (the header filled in from this scene).
  Replay RecordedReplay() const;
  std::string lastReplayFile;  // the best run written at the last finish, if one was

  // --- lifecycle: creation sets instance; scene start; the reload key R ------------
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  // --- level start ------------------------------------------------------------------
  engine::Routine GenerateLevel();
  engine::Routine StartLevelCounting();
  void CutsceneCompleted();  // bound to the skip button and the cutscene's end
  void SpawnBike();
  void ActiveBikeControls(bool temp);
  void StartingCameActive(bool isActive);
  void OneActive();
  void TwoActive();
  void ThreeActive();
  void UnActiveCounter();
  void PlayBGSource(int id, bool loop);
  void PlaySFX(int id);
  void PlayBgSong(bool loop);
  // Runs the in-game command `name` as its own routine (exact, case-sensitive match;
  // an unknown or empty name does nothing).
  void ButtonActions(std::string name);
  void PopUpMsg(std::string msg);
  engine::Routine AnimateRigidbody(engine::WeakRef<engine::Rigidbody> rb, float seconds, float startVal,
                                   float endVal);

  // --- in-game commands -------------------------------------------------------------
  void AllPannelOff();
  void LoadScenes(int index, bool isAd);
  engine::Routine LoadAsynchornouslly(int index, bool isAd);  // waits 2 s of real time
  void LoadLevel(int id);

  // --- completion and rewards -------------------------------------------------------
  engine::Routine GameOver(bool temp, float duraiton);
  void CompletedFun(bool temp);
  engine::Routine CompleteLevel();
  void LevelAnimations();
  engine::Routine ScoreUpdater(int cointStart, int reward, TextRef txt, float delay);
  engine::Routine TotalRewardUpdater(int cointStart, TextRef countText, int increment, int rewards, float delay,
                                     ObjectRef img);
  void LevelUnocked();

  // --- failure and revival ----------------------------------------------------------
  void InWaterGameEnd();  // the vehicle fell (water or a "Fall" volume)
  void Repos();           // bound to the reposition button
  engine::Routine Revive();
  void ReviveVideoCompleted();  // reward action of the revive panel's video

  // --- nitro and screen effects -----------------------------------------------------
  engine::Routine NosPressedDown();
  engine::Routine NosPressedUp();
  engine::Routine ShaderWork();
  engine::Routine CamFieldOfView(float seconds, float value);
  engine::Routine DoFadeIn(float fadeLength);
  engine::Routine AnimateRigidbodyDrag(engine::WeakRef<engine::Rigidbody> rb, float sec, float endVal);

  // The vehicle's object, or null before SpawnBike / after it is gone.
  engine::Object* playerObject() const;
  // The vehicle's health (its rules' link), or 0 without a vehicle.
  int playerHealth() const;

  // --- the course host (course_host.h) ------------------------------------------------
  bool runOver() const override { return gameOver; }
  BikeControl* player() const override { return activePlayer.get(); }
  engine::Object* rider() const override { return activeCharacter.get(); }
  engine::Object* followCamera() const override { return playerBikeData.bikeCamera.get(); }
  engine::Object* finishObject() const override { return finishObj.get(); }
  bool stuntRunning() const override { return stunt; }
  bool stuntClose() const override { return stunt2; }
  void MarkStunt() override { stunt = true; }
  void MarkStuntClose() override { stunt2 = true; }
  void ClearStunt() override { stunt = stunt2 = false; }
  void PayStunt(int coins) override { stuntReward += coins; }
  void SetNitroHeld(bool held) override { useBoost = held; }
  void SetCheckpoint(engine::Object* checkpoint) override { lastCheckPoint = checkpoint; }
  void ReportFall() override { InWaterGameEnd(); }
  void ReachFinish() override { ButtonActions("Finish"); }
  void ShowMessage(std::string message) override { PopUpMsg(std::move(message)); }
  void CutsceneEnded() override { CutsceneCompleted(); }
  void ShowCutsceneFade() override;
  void ShowReposition(bool shown) override;
  void ShowBoostParticle(bool shown) override;
  void FlashScreen() override { StartRoutine(ShaderWork()); }
  void EaseDrag(engine::WeakRef<engine::Rigidbody> body, float seconds, float from, float to) override {
    StartRoutine(AnimateRigidbody(std::move(body), seconds, from, to));
  }

  std::string InspectName() const override { return "GameManager"; }
  void Inspect(nlohmann::json& out) const override;

private:
  bool runEnded_ = false;  // GameOver has begun
  bool riding_ = false;
  long long timedFrame_ = -1;  // the last frame counted into rideTime
  // The finished run against the stored best, written when the panel opens.
  struct RideResult {
    double time = 0;
    std::optional<double> bestBefore;
    bool newBest = false;
    std::string medal;
  };
  std::optional<RideResult> rideResult_;
  void CountRideFrame();
  // Ride recording and playback (ride_replay.h).
  long long firstFrame_ = -1;  // the scene's first frame
  std::uint32_t finishFrame_ = 0;
  std::vector<ReplayEvent> recorded_;
  std::vector<bool> keysHeld_;
  std::optional<Replay> playback_;
  std::size_t playbackAt_ = 0;
  engine::HookHandle replayHook_;
  void RecordOrPlayInput();
  void FeedReplayEvents(std::uint32_t upToFrame);
  void SaveBestReplay();
  void StopRideClock();
  void RecordRide();
  engine::Routine HandleButtonAction(std::string name);
  // One routine per command that waits; the others run inline in HandleButtonAction.
  engine::Routine FinishSequence();
  engine::Routine Repostion();
  engine::Routine RepostionFromWater();
  void DoubleReward();
  void NitroDown();
  void NitroUp();
  void WriteHealth();
  void SetVehicleSoundsMuted(bool mute);
  engine::ServiceHandle hostService_;  // this controller as the world's CourseHost
  bool reviveBool = false;
  long long fallFrame_ = -1;  // frame of the last fall counted
  const void* reviveStarter() const { return &reviveBool; }
};

}  // namespace game
