// Scene tests of the gameplay scene: level start, commands, results, falls and
// revival, nitro. Driven by the fake clock (1/60 s frames) and taps through the
// interface driver.
#include <gtest/gtest.h>

#include <limits>

#include <set>
#include <string>
#include <vector>

#include "engine/ads/ad_overlay.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_body.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/content/content_library.h"
#include "game/play/builtin_level.h"
#include "game/play/game_manager.h"
#include "game/play/gameplay_scene.h"
#include "game/vehicle/play_links.h"
#include "game/play/revive_game.h"
#include "game/play/reward_relay.h"
#include "engine/fx/screen_effects.h"
#include "engine/render/camera_component.h"
#include "game/vehicle/bike_camera.h"
#include "game/scenes/scenes.h"
#include "game/state/game_stat.h"
#include "game/world/finish_obj_script.h"
#include "game/state/sound_handler.h"
#include "game/vehicle/bike_control.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

// Fixture that records analytics events and clip starts in one ordered timeline. A test notes
// timeline.size() as a mark, acts, then compares Since(mark), so the order between an event and a
// sound is checked as well as their presence. RunTo counts from t0, the scene start; Run counts
// from now; both use game time, which pausing stops. RunReal uses the real clock.
class GameplayTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    rt->analytics.onEvent = [this](const engine::RecordedEvent& e) { timeline.push_back("event " + e.name); };
    // With no audio system the timeline holds analytics events alone and Listener() gives -1, so
    // tests that compare sounds or volume need one.
    if (rt->audio)
      rt->audio->AddClipStartListener([this](const engine::ClipStartEvent& e) {
        // The prefix comes from the source's name: a clip from "Music" is logged as "music
        // bgClips[4]", and one from another source as "sfx sfxClips[2]".
        timeline.push_back((e.source == "Music" ? "music " : "sfx ") + std::string(e.clip));
      });
  }
  void TearDown() override {
    // The callback captures this fixture, so it is cleared before the base class tears down; an
    // event recorded during that teardown is then not added to the timeline.
    rt->analytics.onEvent = nullptr;
    GameTest::TearDown();
  }

  // Loads the gameplay scene; `before` runs between the build and the scene start.
  // The built-in course unless `options` say otherwise: its geometry is what the
  // tests below measure against.
  void Start(const std::function<void(GameManager&)>& before = nullptr, GameplaySceneOptions options = BuiltIn()) {
    // The options are captured by value because the builder runs after this call returns, and runs
    // again when the game reloads the scene, as Restart, Next and LoadLevel do. Changes made
    // through `before` are not part of the builder and are lost at such a reload.
    world().RegisterScene(kGameplayScene, "gameplay", [options](engine::World& w) {
      BuildPersistentObjects(w);
      BuildGameplayScene(w, options);
    });
    world().LoadScene(kGameplayScene);
    Frames(1);  // the load happens at the frame's end; the scene starts in the next
    // The controller exists only once the load frame has ended. The assertion returns from Start
    // alone, not from the test that called it.
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    if (before) before(*gm);
    Frames(1);
    // Taken after the frame in which the scene starts, so the 2, 5, 7 and 9 second marks in the
    // tests count from there and not from the load.
    t0 = world().clock().time;
  }
  // Runs frames until `seconds` of game time have passed (time scale above 0).
  void Run(double seconds) {
    // The small slack absorbs rounding in the sum of 1/60 s frames: half a second stays 30 frames,
    // where a sum falling just short of the target would cost one more. A target already passed
    // runs no frame, which makes RunTo harmless for an earlier time.
    double until = world().clock().time + seconds - 1e-9;
    while (world().clock().time < until) Frames(1);
  }
  // Runs to `t` seconds of game time after the scene start.
  void RunTo(double t) { Run(t0 + t - world().clock().time); }
  // Needed while the game is paused: at time scale 0 game time stands still, and Run would loop
  // without end.
  void RunReal(double seconds) {
    double until = world().clock().realTime + seconds - 1e-9;
    while (world().clock().realTime < until) Frames(1);
  }
  // Runs `seconds` of game time, collecting every distinct text the label shows.
  std::vector<std::vector<std::string>> Watch(std::vector<engine::Text*> labels, double seconds) {
    // One list per label, in the order given. A text is added when it differs from the last one
    // added, so a value that comes back later is listed again. Labels are read after each frame,
    // so a text replaced within the same frame goes unseen.
    std::vector<std::vector<std::string>> seen(labels.size());
    double until = world().clock().time + seconds;
    while (world().clock().time < until) {
      Frames(1);
      for (std::size_t i = 0; i < labels.size(); ++i)
        if (seen[i].empty() || seen[i].back() != labels[i]->text) seen[i].push_back(labels[i]->text);
    }
    return seen;
  }
  // True only if the object and its parents are active. A path that finds nothing also gives
  // false, so the tests pair a hidden check with a shown check of the same path where they can.
  bool Shown(const char* path) {
    engine::Object* o = world().Find(path);
    return o && o->activeInHierarchy();
  }
  // A label that can't be read gives "(none)", which makes the comparison fail with a readable
  // message.
  std::string Label(const char* path) { return driver.ReadText(path).value_or("(none)"); }
  VehicleRulesLink* Rules() { return FindLink<VehicleRulesLink>(gm->playerObject()); }
  // Finishes the countdown so the bike is driving.
  void Drive() { RunTo(9.1); }
  // Returns a copy of the entries from the mark on. The fixture only ever appends to the timeline,
  // so a mark stays valid for the whole test, across several Start calls too.
  std::vector<std::string> Since(std::size_t mark) const {
    return {timeline.begin() + static_cast<long>(mark), timeline.end()};
  }
  float Listener() const { return rt->audio ? rt->audio->ListenerVolume() : -1; }

  // The index of the last level (totalLevels), as the game state takes it from the content.
  int LastLevel() { return std::max(2, content::GameContent(world()).totalLevels()); }
  static GameplaySceneOptions BuiltIn() {
    GameplaySceneOptions o;
    o.builtInCourse = true;
    return o;
  }
  GameManager* gm = nullptr;
  double t0 = 0;
  std::vector<std::string> timeline;  // analytics events and sounds, in order
  // Member initialisers run when the fixture is constructed, before SetUp, so rt and its interface
  // must already exist once the base class is constructed.
  engine::UiDriver driver{*rt->ui};
};

// --- level start -----------------------------------------------------------------------

TEST_F(GameplayTest, CountdownRunsTwoFiveSevenAndNineSecondsAfterTheBike) {
  Start();
  ASSERT_NE(gm->activePlayer.get(), nullptr);  // the bike exists at once
  EXPECT_TRUE(Shown("CameraList/StartingCamera"));
  EXPECT_TRUE(Shown("Canvas/DrivingControls/Pause"));  // control object 2
  EXPECT_FALSE(Shown("Canvas/DrivingControls/Accelerate"));
  EXPECT_FALSE(Shown("Canvas/HUD"));
  EXPECT_TRUE(Shown("Canvas/DrivingControls/Reposition"));
  EXPECT_EQ(Label("Canvas/DrivingControls/Reposition"), "3");  // starting health
  EXPECT_TRUE(Shown("Finish"));
  EXPECT_TRUE(Shown("StartGate"));
  EXPECT_NEAR(world().Find("Finish")->node().position().z, kBuiltInFinishZ, 1e-4);
  EXPECT_EQ(world().Find("Finish")->GetComponent<FinishObjScript>()->containers.size(), 3u);  // the arch

  // One countdown change: the object that appears at `at` seconds and the one that must be gone by
  // then, null for the first digit, which replaces nothing.
  struct Step {
    double at;
    const char* shown;
    const char* hidden;
  };
  for (const Step& s : {Step{2, "Canvas/Countdown/Three", nullptr}, Step{5, "Canvas/Countdown/Two", "Canvas/Countdown/Three"},
                        Step{7, "Canvas/Countdown/One", "Canvas/Countdown/Two"}}) {
    // Checking 0.05 s to either side, three frames at 1/60 s, pins the change to its time without
    // depending on the exact frame.
    RunTo(s.at - 0.05);
    EXPECT_FALSE(Shown(s.shown)) << s.shown << " before " << s.at;
    RunTo(s.at + 0.05);
    EXPECT_TRUE(Shown(s.shown)) << s.shown << " at " << s.at;
    if (s.hidden) {
      EXPECT_FALSE(Shown(s.hidden)) << s.hidden << " at " << s.at;
    }
  }
  RunTo(8.95);
  EXPECT_TRUE(Shown("CameraList/StartingCamera"));
  EXPECT_FALSE(Shown("Canvas/HUD"));
  RunTo(9.05);
  EXPECT_FALSE(Shown("CameraList/StartingCamera"));
  EXPECT_FALSE(Shown("Canvas/Countdown"));
  EXPECT_TRUE(Shown("Canvas/HUD"));
  for (const char* c : {"SteerLeft", "SteerRight", "Pause", "Brake", "Accelerate", "Nitro", "Camera"})
    EXPECT_TRUE(Shown(("Canvas/DrivingControls/" + std::string(c)).c_str())) << c;
}

TEST_F(GameplayTest, CountdownStandsStillWhilePaused) {
  Start();
  RunTo(1);
  gm->ButtonActions("Pause");
  // Five real seconds would carry a countdown on real time well past its first digit. Game time is
  // still at 1 s after Resume, so the digit is due at 2 s of game time as if no pause had
  // happened.
  RunReal(5);
  EXPECT_FALSE(Shown("Canvas/Countdown"));
  gm->ButtonActions("Resume");
  RunTo(2.05);
  EXPECT_TRUE(Shown("Canvas/Countdown/Three"));
}

TEST_F(GameplayTest, CutscenePathShowsSkipAfterTwoSecondsAndSkipSpawnsTheBikeWithoutCountdown) {
  GameplaySceneOptions options = BuiltIn();
  options.showCutscene = true;
  Start(nullptr, options);
  EXPECT_EQ(gm->activePlayer.get(), nullptr);
  // On this path the level exists but the bike does not: the cutscene plays first, and the bike is
  // spawned by the Skip tap below.
  EXPECT_TRUE(gm->activeLevel->initialCutscene->activeSelf());
  EXPECT_FALSE(Shown("Finish"));
  RunTo(1.95);
  EXPECT_FALSE(Shown("Canvas/Skip"));
  RunTo(2.05);
  EXPECT_TRUE(Shown("Canvas/Skip"));
  EXPECT_TRUE(Shown("Finish"));
  std::size_t mark = timeline.size();
  ASSERT_EQ(driver.Tap("Canvas/Skip"), "");
  EXPECT_FALSE(Shown("Canvas/Skip"));
  EXPECT_FALSE(gm->activeLevel->initialCutscene->activeSelf());
  ASSERT_NE(gm->activePlayer.get(), nullptr);
  EXPECT_TRUE(gm->activePlayer->activeControl);
  // The button's click; besides it only the vehicle's engine, which starts with it.
  std::vector<std::string> heard;
  // Engine loops are dropped because the bike spawned by Skip starts them at once; what remains
  // must be exactly one click.
  for (const std::string& e : Since(mark))
    if (e != "sfx IdleEngine" && e != "sfx LowEngine" && e != "sfx HighEngine") heard.push_back(e);
  EXPECT_EQ(heard, std::vector<std::string>{"sfx sfxClips[1]"});
  // Twelve seconds outlast the nine-second countdown, so one started by Skip would have shown the
  // HUD by now.
  Run(12);  // no countdown follows
  EXPECT_FALSE(Shown("Canvas/Countdown"));
  EXPECT_FALSE(Shown("Canvas/HUD"));
}

TEST_F(GameplayTest, LevelLabelShowsTheLevelNumber) {
  Start([](GameManager& g) {
    // Set between the build and the scene start, before the controller picks its level. Ids count
    // from 0, so id 4 needs five templates and is shown as "Level: 5".
    g.levels.assign(5, BuiltInLevel());
    GameStat::instance->levelId = 4;
  });
  EXPECT_EQ(Label("Canvas/LevelNo/Label"), "Level: 5");
  EXPECT_EQ(Label("Canvas/CoinBar/Coins"), "0");
}

TEST_F(GameplayTest, OutOfRangeLevelIsReportedAndBuildsNothing) {
  Start([](GameManager&) { GameStat::instance->levelId = 7; });
  EXPECT_EQ(gm->activeLevel.get(), nullptr);
  EXPECT_EQ(gm->activePlayer.get(), nullptr);
  bool named = false;
  // Only the last ten log lines are searched, so this has to follow the start closely, before
  // other messages push the line out.
  for (const std::string& line : engine::log::Tail(10)) named |= line.find("level 7 has no template") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(GameplayTest, ContentLevelsStartWhereTheChosenLevelStarts) {
  const auto& levels = content::GameContent(world()).levels;
  ASSERT_GE(levels.size(), 2u);
  auto startsAt = [&](std::size_t id) {
    SCOPED_TRACE(id);
    // Looked up afresh on each call, since loading a level replaces the controller and the old
    // pointer would dangle.
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(GameStat::instance->levelId, static_cast<int>(id));
    EXPECT_NEAR(glm::length(world().Find("StartPos")->node().position() - levels[id].start), 0.0f, 1e-4);
    EXPECT_NEAR(glm::length(gm->playerObject()->node().position() - levels[id].start), 0.0f, 0.2f);
    EXPECT_NE(gm->activeLevel->object().name.find(levels[id].name), std::string::npos);
  };
  // The first scene of a run, chosen on the command line: the game state is built with it.
  ChooseLevelAndVehicle(world(), 1, -1);
  // Default options in place of BuiltIn(), so the course comes from the content levels whose start
  // points are compared here.
  Start(nullptr, GameplaySceneOptions{});
  startsAt(1);
  // A scene built while the game state survives from the last one.
  gm->LoadLevel(0);
  // Two frames, as in Start: the first ends with the load, the second starts the new scene.
  Frames(2);
  startsAt(0);
}

// --- commands ---------------------------------------------------------------------------

TEST_F(GameplayTest, PauseAndResumeSetTimeAndSoundAndSendTheirEvents) {
  Start();
  Drive();
  std::size_t mark = timeline.size();
  ASSERT_EQ(driver.Tap("Canvas/DrivingControls/Pause"), "");
  EXPECT_EQ(world().timeScale(), 0.0);
  EXPECT_EQ(Listener(), 0.0f);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  // The event carries the level id plus one, so level id 0 gives PauseMission1. Tapping Pause logs
  // no click, while Resume below does.
  EXPECT_EQ(Since(mark), std::vector<std::string>{"event PauseMission1"});
  Frames(1);
  EXPECT_EQ(Label("Canvas/PausePanel/Card/Quality"), "Medium");  // the settings work while paused
  ASSERT_EQ(driver.Tap("Canvas/PausePanel/Card/QualityNext"), "");
  EXPECT_EQ(store().GetInt("Quality"), 2);
  ASSERT_EQ(driver.Tap("Canvas/PausePanel/Card/Resume"), "");
  EXPECT_EQ(world().timeScale(), 1.0);
  EXPECT_EQ(Listener(), 1.0f);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  // Comparing the whole stretch since the mark also shows that changing the quality logged neither
  // a sound nor an event.
  EXPECT_EQ(Since(mark),
            (std::vector<std::string>{"event PauseMission1", "event ResumeMission1", "sfx sfxClips[2]"}));
}

// Leaving the game pauses a ride (once, with its event); coming back leaves it paused.
TEST_F(GameplayTest, LeavingTheGamePausesTheRideAndComingBackKeepsItPaused) {
  Start();
  Drive();
  std::size_t mark = timeline.size();
  rt->lifecycle.SetFocused(false);
  Frames(1);
  EXPECT_EQ(world().timeScale(), 0.0);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  // Three focus changes in a row with no frame between them. The single event expected below shows
  // that losing focus during a pause does not pause again.
  rt->lifecycle.SetFocused(true);
  rt->lifecycle.SetFocused(false);  // already paused: no second pause
  rt->lifecycle.SetFocused(true);
  Frames(3);
  EXPECT_EQ(world().timeScale(), 0.0);
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(Since(mark), std::vector<std::string>{"event PauseMission1"});
}

TEST_F(GameplayTest, CommandsMatchExactlyAndUnknownOnesDoNothing) {
  Start();
  Drive();
  std::size_t mark = timeline.size();
  // Each name differs from a real command by case, a trailing space or the whole word. Had "pause"
  // matched, game time would stop and the Run below would not return.
  for (const char* name : {"resume", "pause", "", "Pause ", "FINISH", "Nothing"}) gm->ButtonActions(name);
  Run(3);
  EXPECT_EQ(world().timeScale(), 1.0);
  EXPECT_FALSE(gm->gameOver);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_TRUE(Since(mark).empty());
}

TEST_F(GameplayTest, MenuWhilePausedLoadsAfterTwoSecondsOfRealTime) {
  Start();
  Drive();
  gm->ButtonActions("Pause");
  Frames(1);
  std::size_t mark = timeline.size();
  ASSERT_EQ(driver.Tap("Canvas/PausePanel/Card/Menu"), "");
  EXPECT_EQ(Listener(), 1.0f);  // sound back at once
  EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(Since(mark), (std::vector<std::string>{"sfx sfxClips[4]", "event MenuMission1"}));
  const double started = world().clock().realTime;
  RunReal(1.0);
  // The bar fills over the two real seconds of the wait, so after one second it stands at a half;
  // the tolerance of 0.05 allows for about six frames.
  float half = world().Find("Canvas/LoadingPanel/Card/BarBack/Bar")->GetComponent<engine::UiImage>()->fillAmount;
  EXPECT_NEAR(half, 0.5f, 0.05f);
  while (world().clock().realTime - started < 1.95) Frames(1);
  EXPECT_EQ(world().activeSceneIndex(), kGameplayScene);
  EXPECT_EQ(world().timeScale(), 0.0);  // still paused: the wait is on real time
  RunReal(0.1);
  EXPECT_EQ(world().activeSceneIndex(), kMenuScene);
}

TEST_F(GameplayTest, NextAdvancesAndWrapsTheLevelAndNamesTheNewId) {
  struct Case {
    int from, to;
    const char* event;
  };
  const int last = LastLevel();
  // Next names the new id as it is, unlike the Pause, Restart and Menu events, which add one: from
  // level 2 it sends NextMission3, and from the last level it wraps to 0 and sends NextMission0.
  for (const Case& c : {Case{2, 3, "event NextMission3"}, Case{last, 0, "event NextMission0"}}) {
    SCOPED_TRACE(c.from);
    Start([&](GameManager& g) {
      g.levels.assign(static_cast<std::size_t>(last + 1), BuiltInLevel());
      GameStat::instance->levelId = c.from;
    });
    std::size_t mark = timeline.size();
    // The weak reference empties when its controller is destroyed, which proves that the scene was
    // rebuilt and not just reset.
    engine::WeakRef<GameManager> old(gm);
    gm->ButtonActions("Next");
    EXPECT_EQ(GameStat::instance->levelId, c.to);
    EXPECT_EQ(Since(mark), (std::vector<std::string>{"sfx sfxClips[2]", c.event}));
    RunReal(2.1);
    EXPECT_EQ(world().activeSceneIndex(), kGameplayScene);
    EXPECT_FALSE(old);  // a fresh controller
    GameManager* fresh = GameManager::instance.get();
    ASSERT_NE(fresh, nullptr);
    Frames(1);
    // The templates assigned above went with the old controller. The fresh one has only what the
    // builder gives it, so just the first level is sure to be built.
    if (c.to == 0) {
      EXPECT_NE(fresh->activeLevel.get(), nullptr);  // the first level is built
    }
  }
}

TEST_F(GameplayTest, RestartBuildsAFreshRunAndKeepsCoinsPaid) {
  Start();
  Drive();
  gm->stuntReward = 40;
  gm->InWaterGameEnd();
  // Health starts at 3 and the second call falls within the first fall, so 2 is left and not 1.
  // The restart must then bring it back to 3.
  gm->InWaterGameEnd();  // ignored while in water
  Run(0.5);
  EXPECT_EQ(Rules()->health(), 2);
  // Written after the run began, so the 500 read back below shows that the restart neither pays
  // out the 40 stunt coins nor resets the purse.
  store().SetInt("TotalCoins", 500);
  engine::WeakRef<GameManager> old(gm);
  gm->ButtonActions("Restart");
  RunReal(2.1);
  Frames(1);
  EXPECT_FALSE(old);
  GameManager* fresh = GameManager::instance.get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->stuntReward, 0);
  EXPECT_EQ(FindLink<VehicleRulesLink>(fresh->playerObject())->health(), 3);
  EXPECT_EQ(store().GetInt("TotalCoins"), 500);
  EXPECT_EQ(driver.ReadText("Canvas/CoinBar/Coins").value_or(""), "500");
}

TEST_F(GameplayTest, LeavingCommandsPlayTheirSoundSendTheirEventAndLoadTheirScene) {
  struct Case {
    const char* command;
    std::vector<std::string> timeline;
    int scene;
  };
  const std::vector<Case> cases = {
      {"Restart", {"sfx sfxClips[3]", "event RestartMission1"}, kGameplayScene},
      {"Menu", {"sfx sfxClips[4]", "event MenuMission1"}, kMenuScene},
      {"MenuSelection", {"sfx sfxClips[4]", "event MenuFromCharacterSelectionGamePlay"}, kMenuScene},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case begins with a new scene although the one before ended paused. Drive waits on game
    // time, so it relies on the time scale being back above 0 after the load.
    Start();
    Drive();
    gm->ButtonActions("Pause");
    std::size_t mark = timeline.size();
    gm->ButtonActions(c.command);
    EXPECT_EQ(Since(mark), c.timeline);
    EXPECT_EQ(Listener(), 1.0f);
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    RunReal(2.1);
    EXPECT_EQ(world().activeSceneIndex(), c.scene);
  }
}

TEST_F(GameplayTest, ReloadKeyAndLoadLevelStartTheSceneAgainAtOnce) {
  Start();
  Drive();
  engine::WeakRef<GameManager> old(gm);
  rt->input.KeyDown('r');
  Frames(1);
  rt->input.KeyUp('r');
  // The key is handled during the frame and the load happens at its end, so one frame is enough,
  // against the two real seconds of the commands that show the loading panel.
  EXPECT_FALSE(old);  // reloaded at the end of that frame, without the loading panel
  Frames(1);
  GameManager* fresh = GameManager::instance.get();
  ASSERT_NE(fresh, nullptr);
  old = fresh;
  fresh->LoadLevel(0);
  Frames(1);
  EXPECT_FALSE(old);
  EXPECT_EQ(GameStat::instance->levelId, 0);
  EXPECT_EQ(world().activeSceneIndex(), kGameplayScene);
}

TEST_F(GameplayTest, FinishDrawsEachOfTheThreeCameraEndings) {
  std::set<std::string> seen;
  // The ending is drawn at random, so seeds are tried until all three have turned up, 40 at most.
  // Seeding before Start makes each run repeatable.
  for (std::uint64_t seed = 1; seed <= 40 && seen.size() < 3; ++seed) {
    world().random().Seed(seed);
    Start();
    Drive();
    auto* camera = gm->playerBikeData.bikeCamera.get();
    gm->ButtonActions("Finish");
    auto* follow = camera->GetComponent<BikeCamera>();
    // The finish camera is found by its place as the third child of the bike camera, so reordering
    // those children breaks this check.
    bool finishCam = camera->child(2)->activeSelf();
    bool ownCamOff = !camera->GetComponent<engine::CameraComponent>()->enabled();
    if (finishCam) {
      EXPECT_TRUE(ownCamOff);
      seen.insert("finish camera");
    } else {
      // Without the finish camera the bike's own camera stays in use, and the ending shows in its
      // Switch value, which must be 1 or 3.
      EXPECT_TRUE(follow->Switch == 1 || follow->Switch == 3) << follow->Switch;
      seen.insert("switch " + std::to_string(follow->Switch));
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"finish camera", "switch 1", "switch 3"}));
}

// --- completion -------------------------------------------------------------------------

TEST_F(GameplayTest, FirstLevelWithSixtyStuntCoinsPaysFourHundredTenWithExactCounters) {
  store().SetInt("TotalCoins", 1000);
  Start();
  Drive();
  gm->stuntReward = 60;
  gm->ButtonActions("Finish");
  EXPECT_TRUE(gm->gameOver);
  EXPECT_FALSE(Shown("Canvas/DrivingControls/Reposition"));
  Run(1.9);
  EXPECT_TRUE(gm->playerObject()->activeSelf());
  Run(0.2);
  EXPECT_FALSE(gm->playerObject()->activeSelf());  // hidden 2 s after the finish
  EXPECT_TRUE(Shown("Finish/FinishBike0"));
  EXPECT_TRUE(Shown("Finish/Celebration"));
  RunTo(9.1 + 4.95);
  EXPECT_FALSE(Shown("Canvas/LevelComplete"));
  // Marked just before the panel is due at five seconds after the finish, so the completion event
  // and the result music must both come from its opening.
  std::size_t mark = timeline.size();
  RunTo(9.1 + 5.05);
  ASSERT_TRUE(Shown("Canvas/LevelComplete"));
  EXPECT_EQ(gm->reward, 350);
  // The first level pays 350, and 60 stunt coins make 410; added to the 1000 in the purse that
  // gives 1410. The store holds the full sum at once, while the labels below are still counting
  // up.
  EXPECT_EQ(gm->totalReward, 410);
  EXPECT_EQ(store().GetInt("TotalCoins"), 1410);
  EXPECT_EQ(store().GetInt("Mode1Pref"), 1);
  auto events = Since(mark);
  EXPECT_NE(std::find(events.begin(), events.end(), "event CompletedMission1"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "music bgClips[4]"), events.end());

  auto* card = world().Find("Canvas/LevelComplete/Card");
  auto text = [&](const char* n) { return card->Find(n)->GetComponent<engine::Text>(); };
  auto* coins = world().Find("Canvas/CoinBar/Coins")->GetComponent<engine::Text>();
  auto seen = Watch({text("StuntReward"), text("Reward"), text("Total"), coins}, 6);
  // Lists from, from + step and so on while not above `last`, as texts: steps(23, 23, 368) gives
  // 16 values.
  auto steps = [](int from, int step, int last) {
    std::vector<std::string> v;
    for (int x = from; x <= last; x += step) v.push_back(std::to_string(x));
    return v;
  };
  std::vector<std::string> stunt = {"0"};
  for (auto& s : steps(35, 5, 60)) stunt.push_back(s);
  EXPECT_EQ(seen[0], stunt);
  std::vector<std::string> rewardSeq = {"0"};
  // The counter adds 23 until it reaches or passes 350. Fifteen steps make 345, the sixteenth
  // shows 368, and only then is the exact amount written, so the overshoot belongs to the expected
  // sequence.
  for (auto& s : steps(23, 23, 368)) rewardSeq.push_back(s);
  rewardSeq.push_back("350");
  EXPECT_EQ(seen[1], rewardSeq);
  std::vector<std::string> total = {"0"};
  // Same pattern with steps of 27: 405 is still short of 410, so 432 shows before 410. The balance
  // counts with the same steps from 1000, passing 1432 before it ends on 1410.
  for (auto& s : steps(27, 27, 432)) total.push_back(s);
  total.push_back("410");
  EXPECT_EQ(seen[2], total);
  std::vector<std::string> balance = {"1000"};
  for (auto& s : steps(1027, 27, 1432)) balance.push_back(s);
  balance.push_back("1410");
  EXPECT_EQ(seen[3], balance);
  EXPECT_FALSE(Shown("Canvas/LevelNo"));        // hidden by the first counter to end
  EXPECT_FALSE(Shown("Canvas/CoinBar/CoinSpark"));
}

TEST_F(GameplayTest, ReplayingAnEarlierLevelOpensNothingAndTheLastLevelStaysLast) {
  struct Case {
    int level, progress, after;
  };
  const int last = LastLevel();
  // Progress moves only when the level just finished is the newest one open: replaying 2 with 5
  // reached leaves 5, the last level has none after it, and the one before it opens the last.
  for (const Case& c : {Case{2, 5, 5}, Case{last, last, last}, Case{last - 1, last - 1, last}}) {
    SCOPED_TRACE(c.level);
    Start([&](GameManager& g) {
      g.levels.assign(static_cast<std::size_t>(last + 1), BuiltInLevel());
      GameStat::instance->levelId = c.level;
    });
    store().SetInt("Mode1Pref", c.progress);
    store().SetInt("TotalCoins", 0);
    gm->ButtonActions("Finish");
    Run(5.1);
    EXPECT_EQ(store().GetInt("Mode1Pref"), c.after);
    // The payout grows with the level, 350 times the level number, so id 2 pays 1050.
    EXPECT_EQ(store().GetInt("TotalCoins"), 350 * (c.level + 1));
  }
}

// A purse near the int maximum: the payout and the doubled reward fill it, never wrap it.
TEST_F(GameplayTest, PayoutsOnAFullPurseStopAtTheIntMaximum) {
  Start([](GameManager& g) { g.levels.assign(2, BuiltInLevel()); GameStat::instance->levelId = 1; });
  // Only 47 coins fit below the maximum of 2147483647, while level id 1 pays 700, so plain
  // addition would wrap to a negative balance.
  store().SetInt("TotalCoins", 2147483600);
  gm->ButtonActions("Finish");
  Run(5.1);
  EXPECT_EQ(store().GetInt("TotalCoins"), std::numeric_limits<int>::max());
  // Lets the panel's buttons unlock, 9.5 s after it opens. An interstitial may be open by then and
  // is closed, since it would lie over the button tapped next.
  Run(9.5);
  if (rt->adOverlay->fullScreenOpen()) rt->adOverlay->CloseFullScreen();
  Frames(1);
  ASSERT_EQ(driver.Tap("Canvas/LevelComplete/Card/DoubleReward"), "");
  ASSERT_TRUE(RewardRelay::instance->Fire());
  EXPECT_EQ(store().GetInt("TotalCoins"), std::numeric_limits<int>::max());
  Run(6);
  EXPECT_EQ(gm->ui.totalCoinText->text, std::to_string(std::numeric_limits<int>::max()));
}

TEST_F(GameplayTest, DoubleRewardCreditsTwiceTheTotalMoreThroughTheBoundRewardAction) {
  Start([](GameManager& g) { g.levels.assign(2, BuiltInLevel()); GameStat::instance->levelId = 1; });
  gm->ButtonActions("Finish");
  Run(5.1);
  ASSERT_TRUE(Shown("Canvas/LevelComplete"));
  EXPECT_EQ(store().GetInt("TotalCoins"), 700);
  Run(4);  // the first counters end
  // The panel's ad hook: an interstitial (if one is loaded) 5 s after opening, the
  // buttons back at 9.5 s.
  Run(5.5);
  if (rt->adOverlay->fullScreenOpen()) rt->adOverlay->CloseFullScreen();
  Frames(1);
  ASSERT_EQ(driver.Tap("Canvas/LevelComplete/Card/DoubleReward"), "");
  EXPECT_EQ(store().GetInt("TotalCoins"), 700);  // nothing until the video pays
  std::size_t mark = timeline.size();
  ASSERT_TRUE(RewardRelay::instance->Fire());
  EXPECT_FALSE(RewardRelay::instance->Fire());  // paid once
  // The level paid 700 and the video adds twice that, 1400, giving 2100. The total becomes 1400,
  // the amount of the video's payout and not the sum of both.
  EXPECT_EQ(store().GetInt("TotalCoins"), 2100);
  EXPECT_EQ(gm->totalReward, 1400);
  Run(4);
  EXPECT_EQ(Label("Canvas/LevelComplete/Card/Reward"), "1400");
  EXPECT_EQ(Label("Canvas/LevelComplete/Card/Total"), "1400");
  EXPECT_EQ(Label("Canvas/CoinBar/Coins"), "2100");
  auto events = Since(mark);
  EXPECT_NE(std::find(events.begin(), events.end(), "event DoubleRewardWatchVideo"), events.end());
}

// --- failure and revival ----------------------------------------------------------------

TEST_F(GameplayTest, FallsCostHealthAndPutTheBikeBackUntilTheReviveOffer) {
  Start();
  Drive();
  // Set by hand so that the put-back point is known without riding there; the position checks
  // below compare with this checkpoint.
  gm->lastCheckPoint = world().Find("Level1/CheckPoint1");
  engine::Object* bike = gm->playerObject();
  auto* rb = bike->GetComponent<engine::Rigidbody>();
  struct Fall {
    int healthAfter;
    bool buttonAfter;
  };
  // Starting from 3, the first fall leaves 2 and the button returns. The second leaves 1 and it
  // stays hidden, because the next loss of health leads to the revive offer.
  for (const Fall& f : {Fall{2, true}, Fall{1, false}}) {
    SCOPED_TRACE(f.healthAfter);
    rb->Teleport({0, -2, 101}, glm::quat(1, 0, 0, 0));  // in the water
    gm->InWaterGameEnd();
    EXPECT_EQ(Rules()->health(), f.healthAfter);
    EXPECT_NEAR(bike->node().position().z, kBuiltInCheckPoint.z, 1e-3);
    // The bike is held kinematic right after the put-back, so its old speed can't carry it off,
    // and is released within a quarter of a second.
    EXPECT_TRUE(rb->body()->IsKinematic());
    EXPECT_FALSE(Shown("Canvas/DrivingControls/Reposition"));
    Run(0.25);
    EXPECT_FALSE(rb->body()->IsKinematic());
    EXPECT_FALSE(gm->inWater);
    EXPECT_EQ(Shown("Canvas/DrivingControls/Reposition"), f.buttonAfter);
    EXPECT_EQ(Label("Canvas/DrivingControls/Reposition"), std::to_string(f.healthAfter));
    // Gives the bike time to settle and makes the next fall a separate one: a call made while
    // inWater is still set would be ignored.
    Run(1);
  }
  // Health 1: the revive offer, sound off.
  gm->InWaterGameEnd();
  EXPECT_EQ(Rules()->health(), 0);
  EXPECT_TRUE(Shown("Canvas/RevivePanel"));
  EXPECT_EQ(Label("Canvas/RevivePanel/Card/Seconds"), "5");
  EXPECT_FLOAT_EQ(world().Find("Canvas/RevivePanel/Card/Ring")->GetComponent<engine::UiImage>()->fillAmount, 1.0f);
  EXPECT_TRUE(SoundHandler::instance->bgSource->Mute());
  // The offer closes between 5.45 and 5.6 s, so its label stands at "0" for a moment before the
  // fail panel replaces it.
  Run(5.45);
  EXPECT_TRUE(Shown("Canvas/RevivePanel"));
  EXPECT_EQ(Label("Canvas/RevivePanel/Card/Seconds"), "0");
  std::size_t mark = timeline.size();
  Run(0.15);
  EXPECT_FALSE(Shown("Canvas/RevivePanel"));
  EXPECT_FALSE(SoundHandler::instance->bgSource->Mute());
  EXPECT_TRUE(Shown("Canvas/LevelFail"));
  auto events = Since(mark);
  EXPECT_NE(std::find(events.begin(), events.end(), "music bgClips[5]"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "event FailedMission1"), events.end());
}

TEST_F(GameplayTest, FailedRunBanksItsStuntCoins) {
  Start();
  Drive();
  store().SetInt("TotalCoins", 100);
  gm->stuntReward = 40;
  // With one health left, the next fall goes straight to the revive offer. Nobody accepts it, so
  // 5.6 s later the run has failed.
  Rules()->SetHealth(1);
  gm->InWaterGameEnd();
  Run(5.6);
  ASSERT_TRUE(Shown("Canvas/LevelFail"));
  EXPECT_EQ(Label("Canvas/LevelFail/Card/StuntReward"), "40");
  EXPECT_EQ(Label("Canvas/LevelFail/Card/Reward"), "0");
  EXPECT_EQ(Label("Canvas/LevelFail/Card/Total"), "40");
  // A failed run earns no level reward but keeps its 40 stunt coins: 100 and 40 make 140, and the
  // level progress stays where it was.
  EXPECT_EQ(store().GetInt("TotalCoins"), 140);
  EXPECT_EQ(store().GetInt("Mode1Pref"), 0);
  EXPECT_EQ(rt->analytics.Count("FailedMission1"), 1u);
}

TEST_F(GameplayTest, RevivalDuringTheCountdownPutsTheBikeBackAndTheRunGoesOn) {
  Start();
  Drive();
  gm->lastCheckPoint = world().Find("Level1/CheckPoint1");
  Rules()->SetHealth(1);
  gm->InWaterGameEnd();
  Run(3);
  ASSERT_EQ(driver.Tap("Canvas/RevivePanel/Card/WatchVideo"), "");
  EXPECT_TRUE(Shown("Canvas/RevivePanel"));  // the video has not paid yet
  rt->input.KeyDown(RewardRelay::kFireKey);  // F9 in the window, as the network's reward
  Frames(1);
  rt->input.KeyUp(RewardRelay::kFireKey);
  EXPECT_FALSE(Shown("Canvas/RevivePanel"));
  EXPECT_FALSE(SoundHandler::instance->bgSource->Mute());
  EXPECT_EQ(Rules()->health(), 0);  // the revival's unit is spent by the put-back
  EXPECT_NEAR(gm->playerObject()->node().position().z, kBuiltInCheckPoint.z, 1e-3);
  EXPECT_EQ(gm->activePlayer->bikeSetting.maxSteerAngle, 15.0f);
  EXPECT_EQ(rt->analytics.Count("Revivewatchvideo"), 1u);
  // Three of the offer's seconds had passed, so eight more would let a countdown that survived the
  // revival bring up the fail panel.
  Run(8);
  EXPECT_FALSE(Shown("Canvas/LevelFail"));
  EXPECT_EQ(rt->analytics.Count("FailedMission1"), 0u);
  // Every later fall opens the offer again.
  gm->InWaterGameEnd();
  EXPECT_TRUE(Shown("Canvas/RevivePanel"));
}

TEST_F(GameplayTest, TwoFallsInOneFrameCountOnce) {
  Start();
  Drive();
  // Into the pit: the water volume and the fall volume below the course in one step.
  gm->playerObject()->GetComponent<engine::Rigidbody>()->Teleport({0, -2.5f, 101}, glm::quat(1, 0, 0, 0));
  gm->InWaterGameEnd();
  gm->InWaterGameEnd();
  EXPECT_EQ(Rules()->health(), 2);
  // This frame lets the physics triggers at the bike's position report as well, on top of the two
  // direct calls. The second after it outlasts the inWater flag, so a late report would show as a
  // further loss.
  Frames(1);
  EXPECT_EQ(Rules()->health(), 2);
  Run(1);
  EXPECT_EQ(Rules()->health(), 2);
}

TEST_F(GameplayTest, RepositionButtonSpendsHealthAndRestoresTheSteeringLimits) {
  Start();
  Drive();
  Rules()->SetHealth(2);
  // Both limits are set away from their normal values of 15 and 1.5, so finding those again shows
  // that the put-back restores them.
  gm->activePlayer->bikeSetting.maxSteerAngle = 5;
  gm->activePlayer->bikeSetting.maxTurn = 0.2f;
  ASSERT_EQ(driver.Tap("Canvas/DrivingControls/Reposition"), "");
  EXPECT_EQ(Rules()->health(), 1);
  EXPECT_EQ(gm->activePlayer->bikeSetting.maxSteerAngle, 15.0f);
  EXPECT_EQ(gm->activePlayer->bikeSetting.maxTurn, 1.5f);
  EXPECT_FALSE(Shown("Canvas/DrivingControls/Reposition"));
  Run(0.3);
  auto* rb = gm->playerObject()->GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(rb->body()->IsKinematic());
  // Drag is already at its driving value after 0.3 s, whereas after a fall it is still fading at
  // that point.
  EXPECT_NEAR(rb->body()->Drag(), 0.01f, 1e-6);
}

TEST_F(GameplayTest, CourseTriggersSaveTheCheckpointAndCountTheFall) {
  Start();
  Drive();
  auto* rb = gm->playerObject()->GetComponent<engine::Rigidbody>();
  // Placed 1.5 units before the checkpoint and sent on at 15 units per second, the bike meets the
  // trigger after about a tenth of a second. Unlike the tests that call InWaterGameEnd, this one
  // goes through the course's own triggers.
  rb->Teleport(kBuiltInCheckPoint + glm::vec3(0, 0, -1.5f), glm::quat(1, 0, 0, 0));
  rb->body()->SetLinearVelocity({0, 0, 15});
  Run(0.5);
  ASSERT_NE(gm->lastCheckPoint.get(), nullptr);
  EXPECT_EQ(gm->lastCheckPoint->name, "CheckPoint1");
  EXPECT_TRUE(Shown("Canvas/PopUp"));
  EXPECT_EQ(Label("Canvas/PopUp/Box/Label"), "Position Saved.");
  Run(2.1);
  EXPECT_FALSE(Shown("Canvas/PopUp"));
  rb->Teleport({0, 0, 101}, glm::quat(1, 0, 0, 0));  // over the water
  Run(1.5);
  EXPECT_EQ(Rules()->health(), 2);
  // The tolerance is wide because the bike was released after the put-back and may have moved by
  // the time it is checked.
  EXPECT_NEAR(gm->playerObject()->node().position().z, kBuiltInCheckPoint.z, 2.0);
}

TEST_F(GameplayTest, StandAloneReviveCountdownEndsTheRunUnlessHiddenFirst) {
  for (bool hideEarly : {false, true}) {
    SCOPED_TRACE(hideEarly);
    Start();
    Drive();
    engine::Text* seconds = nullptr;
    // The text is added first because the countdown component is handed a pointer to it.
    engine::Object& holder = world().Build("ReviveGame", [&](engine::Object& o) {
      seconds = &o.AddComponent<engine::Text>();
      auto& r = o.AddComponent<ReviveGame>();
      r.reviveText = seconds;
    });
    holder.SetActive(false);
    Frames(1);
    holder.SetActive(true);
    Frames(1);
    EXPECT_EQ(seconds->text, "5");
    EXPECT_FALSE(Shown("Canvas/RevivePanel"));  // it shows no panel
    Run(3);
    // Three and three seconds outlast the five-second countdown. In the second case the holder is
    // switched off halfway, which must stop the countdown for good, so no fail panel appears.
    if (hideEarly) holder.SetActive(false);
    Run(3);
    EXPECT_EQ(Shown("Canvas/LevelFail"), !hideEarly);
  }
}

// --- nitro ------------------------------------------------------------------------------

TEST_F(GameplayTest, NitroFromAFullGaugeEmptiesAfterTenSecondsAndTheTimeScaleWaitsForRelease) {
  Start();
  Drive();
  auto* cam = FindLink<FollowCameraLink>(gm->playerBikeData.bikeCamera.get());
  ASSERT_NE(cam, nullptr);
  gm->ButtonActions("NitroDown");  // key not held: nothing
  EXPECT_EQ(world().timeScale(), 1.0);
  // useBoost stands for the key being held; NitroDown alone does nothing, as the lines above show.
  // The beat that finds the gauge empty clears it again.
  gm->useBoost = true;
  gm->ButtonActions("NitroDown");
  const double start = world().clock().time;
  EXPECT_DOUBLE_EQ(world().timeScale(), 1.2);
  EXPECT_EQ(cam->maximumFOV(), 90.0f);
  EXPECT_TRUE(Shown("Canvas/NitroFX"));
  EXPECT_TRUE(gm->playerObject()->Find("NitroFlame")->activeSelf());
  Run(2.95 - (world().clock().time - start));
  EXPECT_NEAR(gm->nosImg->fillAmount, 0.7f, 1e-3);  // 30 steps: at 0, 0.1 .. 2.9 s
  Run(9.85 - (world().clock().time - start));
  // Each step takes 0.01 every 0.1 s, beginning at 0 s: at 9.85 s that makes 99 steps, so a
  // hundredth of the gauge is left for the step at 9.9 s.
  EXPECT_NEAR(gm->nosImg->fillAmount, 0.01f, 1e-3);
  Run(0.1);  // the last step at 9.9 s empties it; the boost ends at the next beat
  EXPECT_EQ(gm->nosImg->fillAmount, 0.0f);
  EXPECT_TRUE(gm->useBoost);
  Run(0.1);
  EXPECT_LE(gm->nosImg->fillAmount, 0.0101f);  // the refill may have taken its first step
  EXPECT_FALSE(gm->useBoost);
  EXPECT_FALSE(Shown("Canvas/NitroFX"));
  EXPECT_EQ(cam->maximumFOV(), 60.0f);
  EXPECT_DOUBLE_EQ(world().timeScale(), 1.2);  // until the control is released
  Run(2);
  EXPECT_DOUBLE_EQ(world().timeScale(), 1.2);
  gm->ButtonActions("NitroUp");
  EXPECT_DOUBLE_EQ(world().timeScale(), 1.0);
  // Two refills run now (one from the empty gauge, one from the release).
  float before = gm->nosImg->fillAmount;
  Run(2);
  // One refill adds 0.01 every 0.2 s, about 0.1 in two seconds, so a gain above 0.15 shows that
  // both are running.
  EXPECT_GT(gm->nosImg->fillAmount - before, 0.15f);
}

TEST_F(GameplayTest, NitroHeldThreeSecondsThenReleasedRefillsSlowly) {
  Start();
  Drive();
  gm->useBoost = true;
  gm->ButtonActions("NitroDown");
  const double start = world().clock().time;
  Run(2.95 - (world().clock().time - start));
  EXPECT_NEAR(gm->nosImg->fillAmount, 0.7f, 1e-3);
  gm->useBoost = false;
  gm->ButtonActions("NitroUp");
  EXPECT_NEAR(gm->nosImg->fillAmount, 0.71f, 1e-3);  // the refill's first step runs at once
  EXPECT_DOUBLE_EQ(world().timeScale(), 1.0);
  Run(1.95);
  // After the immediate step to 0.71, nine more fall at 0.2 to 1.8 s, which makes 0.80.
  EXPECT_NEAR(gm->nosImg->fillAmount, 0.80f, 1e-3);  // then 0.01 every 0.2 s
}

TEST_F(GameplayTest, BlurFlashesOverlapOnlyUntilTheFirstEnds) {
  Start();
  Drive();
  engine::ScreenEffects* fx = engine::ScreenEffects::Of(world());
  ASSERT_NE(fx, nullptr);
  gm->StartRoutine(gm->ShaderWork());
  EXPECT_TRUE(fx->radialBlur.enabled);
  EXPECT_TRUE(fx->linearLight.enabled);
  // The second flash starts halfway through the first. When the first ends it switches the effects
  // off for both, and the second does not turn them back on.
  Run(0.5);
  gm->StartRoutine(gm->ShaderWork());
  Run(0.55);
  EXPECT_FALSE(fx->radialBlur.enabled);  // the first flash switched both off
  EXPECT_FALSE(fx->linearLight.enabled);
  Run(0.5);
  EXPECT_FALSE(fx->radialBlur.enabled);
}

TEST_F(GameplayTest, FadeWaitsEightTenthsOfASecondAfterTheLoad) {
  Start();
  auto* fade = gm->ui.cutsceneFade.get();
  // Set to opaque by hand so the fade starts from a known value. It waits until 0.8 s and then
  // takes two seconds: half gone at 1.8 s, fully clear at 2.8 s.
  fade->color.a = 1;
  gm->StartRoutine(gm->DoFadeIn(2));
  RunTo(0.75);
  EXPECT_FLOAT_EQ(fade->color.a, 1.0f);
  RunTo(1.8);
  EXPECT_NEAR(fade->color.a, 0.5f, 0.05f);
  RunTo(2.9);
  EXPECT_FLOAT_EQ(fade->color.a, 0.0f);
}

TEST_F(GameplayTest, DragBlendsLandExactlyOnTheirEnd) {
  Start();
  Drive();
  auto* rb = gm->playerObject()->GetComponent<engine::Rigidbody>();
  // After a fall the bike settles with drag 5 fading to 0.01 over half a second.
  gm->InWaterGameEnd();
  Run(0.25);
  // Half of the half-second blend has passed, so drag is still well above its driving value of
  // 0.01.
  EXPECT_GT(rb->body()->Drag(), 1.0f);
  Run(0.5);
  EXPECT_NEAR(rb->body()->Drag(), 0.01f, 1e-6);
  // Two blends at once both write until each ends; the one that ends last wins.
  gm->StartRoutine(gm->AnimateRigidbody(rb, 1.0f, 0.0f, 3.0f));
  gm->StartRoutine(gm->AnimateRigidbody(rb, 0.5f, 0.0f, 8.0f));
  // After 0.6 s the shorter blend has ended on 8, but the longer one still writes each frame and
  // ends on 3 after one second, so 3 remains.
  Run(0.6);
  Run(0.5);
  EXPECT_NEAR(rb->body()->Drag(), 3.0f, 1e-6);
}

TEST_F(GameplayTest, DragApproachEndsOnItsTarget) {
  Start();
  Drive();
  auto* rb = gm->playerObject()->GetComponent<engine::Rigidbody>();
  rb->body()->SetDrag(0.0f);
  gm->StartRoutine(gm->AnimateRigidbodyDrag(rb, 0.5f, 4.0f));
  Frames(1);
  // The first step runs when the routine is started and the second in this frame: from 0 towards 4
  // that gives 2, then 3.
  EXPECT_NEAR(rb->body()->Drag(), 3.0f, 0.01f);  // half the gap per frame: 2, then 3
  Frames(30);
  // Thirty more halvings shrink the remaining gap of 1 to about a billionth, too small to tell
  // from 4 in a float.
  EXPECT_FLOAT_EQ(rb->body()->Drag(), 4.0f);
}

}  // namespace
