/*
 * Runs a ride from scene start to finish. GenerateLevel builds the level and then either shows its
 * cutscene or starts the countdown; both ways lead to SpawnBike and StartRideClock. While the ride
 * lasts, OnFrame adds up its time and records key changes, numbered from the scene's first frame
 * so that a replay can feed them back at the same frames. Interface commands arrive by name
 * through HandleButtonAction, and the longer ones continue as routines of their own. Much of the
 * code reads activeLevel and activePlayer, which stay empty until the level and the bike have been
 * made.
 */
#include "game/play/game_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input_rig.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ads/analytics_events.h"
#include "game/content/level_builder.h"
#include "game/play/play_labels.h"
#include "game/play/ride_replay.h"
#include "game/vehicle/play_links.h"
#include "game/state/coins.h"
#include "game/state/scene_ids.h"
#include "game/state/game_stat.h"
#include "game/state/sound_handler.h"
#include "game/state/store_access.h"
#include "game/vehicle/bike_control.h"

namespace game {

engine::WorldInstance<GameManager> GameManager::instance;

namespace {

// An unset reference is skipped, so a scene may leave out optional parts.
void Show(const ObjectRef& o, bool on = true) {
  if (o) o->SetActive(on);
}

// Ids count from 0, and without a GameStat both fall back to the first level and vehicle.
int LevelId() { return GameStat::instance ? GameStat::instance->levelId : 0; }
int VehicleId() { return GameStat::instance ? GameStat::instance->vehicleId : 0; }

}  // namespace

void GameManager::OnCreate() {
  instance.Set(world(), this);
  hostService_ = world().Provide<CourseHost>(this);
  // The scene's first frame is the next one (a scene is built at the end of a frame).
  firstFrame_ = world().clock().frame + 1;
  // A RidePlayback service in the world turns this ride into a replay: the hook feeds the stored
  // keys and RecordOrPlayInput stops recording.
  if (auto* playback = world().service<RidePlayback>()) {
    playback_ = playback->replay;
    // Before the input rig takes the frame's keys, as a runner feeds them between frames.
    replayHook_ = world().AddHook(engine::Phase::FrameStart, engine::HookOrder::ReplayInput, [this](double) {
      const long long frame = world().clock().frame;
      // The check must come before the cast: one frame too early would be -1, which as an unsigned
      // number is 4294967295 and would release every event at once.
      if (frame >= firstFrame_) FeedReplayEvents(static_cast<std::uint32_t>(frame - firstFrame_));
    });
  }
}

void GameManager::ShowCutsceneFade() {
  if (engine::UiImage* fade = ui.cutsceneFade.get()) fade->object().SetActive(true);
}

void GameManager::ShowReposition(bool shown) {
  if (engine::Object* b = ui.rePos.get()) b->SetActive(shown);
}

void GameManager::ShowBoostParticle(bool shown) {
  if (engine::Object* p = playerBikeData.boostParticle1.get()) p->SetActive(shown);
}

// The scene start: the level (and, without a cutscene, the vehicle) first, then the
// labels, the sliders and the level music.
void GameManager::OnStart() {
  StartRoutine(GenerateLevel());
  engine::SettingsStore& store = Store(world());
  SetLabel(ui.totalCoinText, std::to_string(ReadCoins(store)));
  if (ui.musicSlider) ui.musicSlider->SetValue(store.GetFloat("MusicPrefs"));
  if (ui.sfxSlider) ui.sfxSlider->SetValue(store.GetFloat("SFXPrefs"));
  SetLabel(ChildLabel(ui.levelNo.get()), "Level: " + std::to_string(LevelId() + 1));
  PlayBGSource(1, true);
  // Pause sets the time scale to 0 and the Restart and Menu commands do not restore it, so the new
  // scene does it here.
  world().SetTimeScale(1.0);
  if (SoundHandler* sound = SoundHandler::instance.get())
    if (sound->bgSource) sound->bgSource->SetVolume(0.6f);
  SetLabel(ui.totalRewardTextPause, std::to_string(ReadCoins(store)));
}

// The reload key: the scene again by its index, nothing saved first.
void GameManager::OnFrame() {
  CountRideFrame();
  RecordOrPlayInput();
  auto* input = world().service<engine::InputRig>();
  if (input && input->GetKeyDown('r')) world().LoadScene(world().activeSceneIndex());
}

// --- level start ------------------------------------------------------------------------

engine::Routine GameManager::GenerateLevel() {
  int id = LevelId();
  // A bad id or an empty template slot ends the routine here, leaving activeLevel unset and
  // starting neither cutscene nor countdown.
  if (id < 0 || static_cast<std::size_t>(id) >= levels.size() || !levels[static_cast<std::size_t>(id)]) {
    engine::log::Error("level " + std::to_string(id) + " has no template (the scene has " +
                       std::to_string(levels.size()) + ")");
    co_return;
  }
  const engine::Template& tmpl = levels[static_cast<std::size_t>(id)];
  engine::Object& level = world().Instantiate(tmpl);
  activeLevel = level.GetComponent<LevelStat>();
  splineComputer = activeLevel ? activeLevel->splineComputer : ObjectRef();
  Show(startObj);
  // The countdown runs as a separate routine and this one goes straight on. With a cutscene, this
  // routine itself waits 2 seconds, so the skip button and the finish object below both appear
  // only after that delay.
  if (!showCutscene) {
    StartRoutine(StartLevelCounting());
  } else {
    if (activeLevel) Show(activeLevel->initialCutscene);
    co_await engine::WaitSeconds{2};
    Show(ui.skip);
  }
  // The scene's finish object takes the level's finish place before it is shown, so it is not seen
  // at its old position.
  if (finishObj && activeLevel && activeLevel->finishObjPos) {
    engine::Node& at = activeLevel->finishObjPos->node();
    finishObj->node().SetPosition(at.position());
    finishObj->node().SetRotation(at.rotation());
  }
  Show(finishObj);
}

// Ends the opening in a set order. On levels with a CutsceneHandsOver component, that component
// waits for the hidden cutscene and a set activePlayer, both arranged here, before it brings up
// the controls and the HUD.
void GameManager::CutsceneCompleted() {
  if (activeLevel) Show(activeLevel->initialCutscene, false);
  Show(ui.skip, false);
  SpawnBike();
  StartRideClock();
  if (SoundHandler* sound = SoundHandler::instance.get()) sound->PlaySFX(1);
}

// The bike stands at the start for the whole countdown. The steps come 2, 5 and 7 seconds in, and
// after 9 seconds the start camera goes off, the controls and HUD appear and the ride clock
// starts.
engine::Routine GameManager::StartLevelCounting() {
  StartingCameActive(true);
  if (playerBikeData.bikeObjs.size() > 2) Show(playerBikeData.bikeObjs[2]);
  SpawnBike();
  co_await engine::WaitSeconds{2};
  OneActive();
  co_await engine::WaitSeconds{3};
  TwoActive();
  co_await engine::WaitSeconds{2};
  ThreeActive();
  co_await engine::WaitSeconds{2};
  StartingCameActive(false);
  UnActiveCounter();
  ActiveBikeControls(true);
  Show(ui.game_Ui);
  StartRideClock();
}

// --- ride time ----------------------------------------------------------------------------

void GameManager::StartRideClock() {
  // A second call during a ride is ignored, so it cannot reset the time; after the game is over
  // the clock does not start again.
  if (gameOver || riding_) return;
  riding_ = true;
  rideTime = 0;
  timedFrame_ = world().clock().frame;  // this frame's time was still the countdown's
}

// Each frame of the ride counts once, whichever of the frame's calls comes first (the
// controller's frame or the finish in a physics step).
void GameManager::CountRideFrame() {
  const engine::GameClock& c = world().clock();
  if (!riding_ || c.frame == timedFrame_) return;
  timedFrame_ = c.frame;
  // Real time is added, not scaled time: at half speed a 0.016 s frame still counts as 0.016 s. A
  // paused game, with scale 0, adds nothing.
  if (c.timeScale > 0) rideTime += c.realDeltaTime;
}

void GameManager::StopRideClock() {
  // The current frame must be counted before riding_ is cleared, because CountRideFrame does
  // nothing once it is false.
  CountRideFrame();
  riding_ = false;
  // Uses the same origin as the recorded events, so the replay's length and its event frames can
  // be compared directly.
  if (firstFrame_ >= 0) finishFrame_ = static_cast<std::uint32_t>(world().clock().frame - firstFrame_);
}

// --- ride recording and playback ----------------------------------------------------------

// Each frame until the finish: the recorded keys that changed since the last frame go to
// the input stream, stamped with the frames since the scene's first; a replay instead
// feeds the events of the next frame to the input rig, which takes them at its start.
void GameManager::RecordOrPlayInput() {
  const long long frame = world().clock().frame;
  // During a replay this returns at once; the feeding is done by the hook set up in OnCreate.
  if (playback_ || gameOver || frame < firstFrame_) return;
  const auto at = static_cast<std::uint32_t>(frame - firstFrame_);
  auto* input = world().service<engine::InputRig>();
  if (!input) return;
  const std::vector<int>& keys = RecordedKeys();
  // Keys start as not held, so one already down on the first recorded frame is stored as a press.
  keysHeld_.resize(keys.size(), false);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool held = input->GetKey(keys[i]);
    // Only changes are stored. A key pressed at frame 10 and let go at frame 15 gives two events,
    // down at 10 and up at 15, however long it is held.
    if (held == keysHeld_[i]) continue;
    keysHeld_[i] = held;
    // Key codes are narrowed to 16 bits here, so the values in RecordedKeys must fit that range.
    recorded_.push_back({at, static_cast<std::uint16_t>(keys[i]), held});
  }
}

void GameManager::FeedReplayEvents(std::uint32_t upToFrame) {
  auto* input = world().service<engine::InputRig>();
  if (!playback_ || !input) return;
  const std::vector<ReplayEvent>& events = playback_->events;
  // playbackAt_ keeps its place between calls, so an event is delivered once. Events must be in
  // frame order, since the loop stops at the first later one: with events at frames 3, 3 and 7, a
  // call for frame 3 sends two and waits at the third. Comparing with <= also catches up on frames
  // that were passed over.
  for (; playbackAt_ < events.size() && events[playbackAt_].frame <= upToFrame; ++playbackAt_) {
    if (events[playbackAt_].down) input->KeyDown(events[playbackAt_].key);
    else input->KeyUp(events[playbackAt_].key);
  }
}

Replay GameManager::RecordedReplay() const {
  Replay r;
  r.gameVersion = "stuntbike 1";
  // The clamp keeps a negative id from turning into a large number in the unsigned field.
  r.levelId = static_cast<std::uint16_t>(std::max(0, LevelId()));
  r.vehicleId = static_cast<std::uint8_t>(std::max(0, VehicleId()));
  // Only levels built from content have a LevelContent; for others the checksum keeps its default.
  if (activeLevel)
    if (auto* content = activeLevel->object().GetComponent<content::LevelContent>())
      r.contentChecksum = LevelChecksum(content->data.file);
  r.seed = world().random().seed();
  // Seconds become rounded milliseconds: 12.3456 s is stored as 12346.
  r.durationMs = static_cast<std::uint32_t>(std::lround(std::max(0.0, rideTime) * 1000.0));
  r.frames = finishFrame_;
  // A constant written into every recording, not a measurement of this ride's frames.
  r.frameMicros = 16667;
  r.events = recorded_;
  return r;
}

// A new best on a game with a data folder keeps its run as the level's and vehicle's
// replay; a replay being played is never written over itself.
void GameManager::SaveBestReplay() {
  auto* folder = world().service<ReplayFolder>();
  if (!folder || playback_) return;
  const std::filesystem::path path = BestReplayPath(folder->dir, LevelId(), VehicleId());
  // lastReplayFile is set only after a successful write, so Inspect never reports a file that
  // failed. A failure is logged and the game carries on.
  if (WriteReplayFile(path, RecordedReplay())) lastReplayFile = path.string();
  else engine::log::Warning("could not write the best run to " + path.string());
}

MedalTimes GameManager::LevelMedals() const {
  if (!activeLevel) return {};
  auto* content = activeLevel->object().GetComponent<content::LevelContent>();
  return content ? content->data.medals : MedalTimes{};
}

void GameManager::SpawnBike() {
  int id = VehicleId();
  const auto& prefabs = playerBikeData.bikePrafabs;
  if (id < 0 || static_cast<std::size_t>(id) >= prefabs.size() || !prefabs[static_cast<std::size_t>(id)]) {
    engine::log::Error("vehicle " + std::to_string(id) + " has no template (the scene has " +
                       std::to_string(prefabs.size()) + ")");
    return;
  }
  // Without a start place the bike appears at the world origin, unturned.
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  if (playerBikeData.startPos) {
    position = playerBikeData.startPos->node().position();
    rotation = playerBikeData.startPos->node().rotation();
  }
  engine::Object& bike = world().Instantiate(prefabs[static_cast<std::size_t>(id)], position, rotation);
  activePlayer = bike.GetComponent<BikeControl>();
  BikeControl* control = activePlayer.get();
  // Everything after this point works on the BikeControl, so a template without one is reported
  // and the remaining setup is skipped.
  if (!control) {
    engine::log::Error("vehicle template " + prefabs[static_cast<std::size_t>(id)].name + " has no BikeControl");
    return;
  }
  activeCharacter = control->bikeSetting.bikerMan;
  control->SetEnabled(true);
  Show(ui.levelNo);
  // The rules link is optional: without it the camera gets no separate target from the rules and
  // no path is followed.
  VehicleRulesLink* rules = FindLink<VehicleRulesLink>(&bike);
  if (auto* cam = FindLink<FollowCameraLink>(playerBikeData.bikeCamera.get()))
    cam->SetTargets(&bike, rules ? rules->camTarget() : nullptr);
  Show(ui.rePos);
  // Health is written on the label of the reposition button. This has to follow the assignment of
  // activePlayer, because playerHealth looks the rules up through it.
  WriteHealth();
  control->activeControl = true;
  control->HandleBikeSounds(false);
  for (auto& light : control->bikeLights.brakeLights) Show(light);
  if (totalDistance) totalDistance->SetEnabled(true);
  // On a level with a path the vehicle rules are told to follow it; otherwise the distance
  // component, if there is one, is told to calculate. The splineComputer passed on was copied from
  // the same level in GenerateLevel.
  if (activeLevel && activeLevel->splineComputer) {
    if (rules) rules->FollowPath(splineComputer.get());
  } else if (auto* distance = dynamic_cast<DistanceLink*>(totalDistance.get())) {
    distance->SetCalculate(true);
  }
}

void GameManager::ActiveBikeControls(bool temp) {
  for (auto& o : playerBikeData.bikeObjs) Show(o, temp);
}

void GameManager::StartingCameActive(bool isActive) {
  Show(playerBikeData.starting_cam, isActive);
  Show(playerBikeData.cam_list, isActive);
}

namespace {
// Moves the countdown on by one figure, each a child of the mesh object. TwoActive hides child 0
// and shows child 1. A hide of -1 means there is nothing to hide; it must be tested before the
// cast, which would make it a huge index.
void CounterStep(const ObjectRef& mesh, int hide, int show) {
  if (!mesh) return;
  if (hide >= 0)
    if (engine::Object* c = mesh->child(static_cast<std::size_t>(hide))) c->SetActive(false);
  if (engine::Object* c = mesh->child(static_cast<std::size_t>(show))) c->SetActive(true);
}
}  // namespace

void GameManager::OneActive() {
  Show(playerBikeData.counting_mesh);
  CounterStep(playerBikeData.counting_mesh, -1, 0);
}
void GameManager::TwoActive() { CounterStep(playerBikeData.counting_mesh, 0, 1); }
void GameManager::ThreeActive() { CounterStep(playerBikeData.counting_mesh, 1, 2); }
void GameManager::UnActiveCounter() { Show(playerBikeData.counting_mesh, false); }

void GameManager::PlayBGSource(int id, bool loop) {
  if (SoundHandler* sound = SoundHandler::instance.get()) sound->PlayBGSource(id, loop);
}

void GameManager::PlaySFX(int id) {
  if (SoundHandler* sound = SoundHandler::instance.get()) sound->PlaySFX(id);
}

void GameManager::PlayBgSong(bool loop) {
  // Draws from the same random source whose seed RecordedReplay stores.
  int id = world().random().Range(1, 3);
  engine::log::Info(std::to_string(id));
  PlayBGSource(id, loop);
}

// --- command dispatch ---------------------------------------------------------------------

void GameManager::ButtonActions(std::string name) { StartRoutine(HandleButtonAction(std::move(name))); }

// Every in-game command, matched exactly. Commands that wait run as their own routine.
engine::Routine GameManager::HandleButtonAction(std::string name) {
  // The name is taken by value so that it stays alive in the routine after the caller's string is
  // gone. An unknown name matches no branch and does nothing.
  if (name.empty()) co_return;
  engine::AudioSystem* audio = world().service<engine::AudioSystem>();
  auto listener = [audio](float v) {
    if (audio) audio->SetListenerVolume(v);
  };
  auto event = [](const std::string& e) {
    if (GameStat::instance) GameStat::instance->CustomEvent(e);
  };
  // Analytics events use level numbers from 1, while LevelId counts from 0.
  const int number = LevelId() + 1;
  if (name == "Pause") {
    // Pausing silences the listener and stops game time, which also halts the ride clock; Resume
    // undoes both.
    listener(0);
    world().SetTimeScale(0);
    Show(ui.pauseScreen);
    event(events::PauseMission(number));
  } else if (name == "Resume") {
    world().SetTimeScale(1);
    listener(1);
    Show(ui.pauseScreen, false);
    event(events::ResumeMission(number));
    PlaySFX(2);
  } else if (name == "Restart") {
    AllPannelOff();
    listener(1);
    LoadScenes(kGameplayScene, false);
    PlaySFX(3);
    event(events::RestartMission(number));
  } else if (name == "Next") {
    AllPannelOff();
    int next = LevelId() + 1;
    if (GameStat* stat = GameStat::instance.get()) {
      if (next > stat->totalLevels) next = 0;
      stat->levelId = next;
    }
    LoadScenes(kGameplayScene, false);
    PlaySFX(2);
    event(events::NextMission(next));
  } else if (name == "Menu" || name == "MenuSelection") {
    AllPannelOff();
    listener(1);
    LoadScenes(kMenuScene, false);
    PlaySFX(4);
    // The two commands act alike and differ only in the event they report.
    event(name == "Menu" ? events::MenuMission(number) : std::string(events::MenuFromCharacterSelectionGamePlay));
  } else if (name == "Finish") {
    StartRoutine(FinishSequence());
  } else if (name == "DoubleReward") {
    DoubleReward();
  } else if (name == "Repostion") {
    StartRoutine(Repostion());
  } else if (name == "RepostionFromWater") {
    StartRoutine(RepostionFromWater());
  } else if (name == "CheckIfDead") {
    // This command only hides the boost particle; health is not looked at here.
    Show(playerBikeData.boostParticle1, false);
  } else if (name == "NitroDown") {
    NitroDown();
  } else if (name == "NitroUp") {
    NitroUp();
  }
}

void GameManager::PopUpMsg(std::string msg) {
  engine::Object* popup = ui.popUpMsg.get();
  if (!popup) return;
  // Switching the popup off and on again makes one that is already showing go through activation
  // afresh with the new text.
  popup->SetActive(false);
  engine::Object* holder = popup->child(0);
  engine::Text* label = holder ? ChildLabel(holder) : nullptr;
  SetLabel(label, "");
  SetLabel(label, msg);
  popup->SetActive(true);
}

engine::Routine GameManager::AnimateRigidbody(engine::WeakRef<engine::Rigidbody> rb, float seconds, float startVal,
                                              float endVal) {
  // Moves the body's drag in a straight line from startVal to endVal. Time is added before the
  // value is set, so the first step has already left startVal: 0 to 2 over 1 s with 0.25 s frames
  // gives 0.5, 1, 1.5 and 2. A duration of zero or less leaves the drag unchanged.
  double a = 0;
  while (a < seconds) {
    a += world().clock().deltaTime;
    engine::Rigidbody* body = rb.get();
    // Checked again on every step, because the object or its physics body may go away while the
    // routine waits for the next frame.
    if (!body || !body->body()) co_return;
    // The cap makes the last step land on endVal even when the frame runs past the end.
    double t = std::min(a / seconds, 1.0);
    body->body()->SetDrag(static_cast<float>(startVal + (endVal - startVal) * t));
    co_await engine::NextFrame{};
  }
}

// --- shared helpers -------------------------------------------------------------------------

engine::Object* GameManager::playerObject() const { return activePlayer ? &activePlayer->object() : nullptr; }

int GameManager::playerHealth() const {
  auto* rules = FindLink<VehicleRulesLink>(playerObject());
  // A result of 0 can also mean that there are no vehicle rules to ask, as before the bike is
  // spawned.
  return rules ? rules->health() : 0;
}

void GameManager::WriteHealth() {
  SetLabel(ChildLabel(ui.rePos.get()), std::to_string(playerHealth()));
}

void GameManager::SetVehicleSoundsMuted(bool mute) {
  if (auto* rules = FindLink<VehicleRulesLink>(playerObject())) rules->SetAudioMuted(mute);
}

// Writes the ride's state as JSON. Readers must allow for two kinds of absence: bestTime and
// lastCheckPoint are always present and may be null, while medals, replayFile, result and vehicle
// are left out when there is nothing to report.
void GameManager::Inspect(nlohmann::json& out) const {
  out["levelId"] = LevelId();
  out["vehicleId"] = VehicleId();
  out["health"] = playerHealth();
  out["stuntReward"] = stuntReward;
  out["reward"] = reward;
  out["totalReward"] = totalReward;
  out["nitro"] = nosImg ? nosImg->fillAmount : 0.0f;
  out["useBoost"] = useBoost;
  out["gameOver"] = gameOver;
  out["inWater"] = inWater;
  out["rideTime"] = rideTime;
  out["riding"] = riding_;
  const MedalTimes medals = LevelMedals();
  if (medals.any()) out["medals"] = {{"gold", medals.gold}, {"silver", medals.silver}, {"bronze", medals.bronze}};
  // The cast is needed because this method is const while Store is given a world it may change.
  if (auto best = BestTime(Store(const_cast<GameManager*>(this)->world()), LevelId(), VehicleId()))
    out["bestTime"] = *best;
  else
    out["bestTime"] = nullptr;
  out["inputEvents"] = recorded_.size();
  out["playingReplay"] = playback_.has_value();
  if (!lastReplayFile.empty()) out["replayFile"] = lastReplayFile;
  if (rideResult_) {
    out["result"] = {{"time", rideResult_->time},
                     {"bestBefore", rideResult_->bestBefore ? nlohmann::json(*rideResult_->bestBefore) : nlohmann::json()},
                     {"newBest", rideResult_->newBest},
                     {"medal", rideResult_->medal}};
  }
  if (engine::Object* cp = lastCheckPoint.get()) {
    // This is the checkpoint node's world position, not the bike's.
    glm::vec3 p = cp->node().position();
    out["lastCheckPoint"] = {{"name", cp->name}, {"position", {p.x, p.y, p.z}}};
  } else {
    out["lastCheckPoint"] = nullptr;
  }
  if (engine::Object* bike = playerObject()) {
    glm::vec3 p = bike->node().position();
    out["vehicle"] = {{"active", bike->activeInHierarchy()}, {"position", {p.x, p.y, p.z}}};
  }
}

}  // namespace game
