// The rules on the player's vehicle: checkpoints, boosters and stunt poses, speed pads,
// the first-match order, drag and steering volumes, the finish and falls, the camera
// angle ease, the see-through exit rule and health.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/path/path_components.h"
#include "engine/tween/tween.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/play/game_manager.h"
#include "game/vehicle/play_links.h"
#include "game/scenes/scenes.h"
#include "game/state/sound_handler.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_template.h"
#include "game/world/ambiance_general_script.h"
#include "game/pieces/course_pieces.h"
#include "game/world/finish_obj_script.h"
#include "game/world/player_general_script.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

// Counts the finish sequences the controller runs.
class FinishSpy : public engine::Component, public FinishLink {
public:
  // The other FinishLink calls are empty, so a finish sequence leaves no trace here but this
  // count.
  int runs = 0;
  void EnableFinishAnimation() override { ++runs; }
  void ApplyFinishMaterials() override {}
  void ShowParticle() override {}
  void ShowCelebration() override {}
  void SetVictory(int) override {}
};

// Builds the smallest ride the rules need: a manager with its finish, popup and camera, and a bike
// with the rules on it. Most tests then call the trigger handlers directly through Enter, while a
// few move the bike through a volume so that the physics reports it.
class PlayerRulesTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    std::vector<std::string>* lines = &log;
    // The listener writes through a pointer to the log vector, so it has to be removed before the
    // fixture goes away.
    listener = engine::log::AddListener([lines](engine::log::Level, std::string_view l) { lines->emplace_back(l); });
    // Built first because the following lines fill in its fields, and the bike's rules are
    // expected to have this manager as their host.
    world().Build("GameManager", [&](engine::Object& o) { gm = &o.AddComponent<GameManager>(); });
    engine::Object& finish = world().Build("Finish", [&](engine::Object& o) { spy = &o.AddComponent<FinishSpy>(); });
    gm->finishObj = &finish;
    engine::Object& canvas = engine::CreateCanvas(world(), "Canvas");
    engine::Object& popUp = engine::CreateWidget(world(), canvas, "PopUp", {});
    engine::Object& box = engine::CreateWidget(world(), popUp, "Box", {});
    popUpText = &engine::CreateLabel(world(), box, "Text", {}, "", 20);
    gm->ui.popUpMsg = &popUp;
    gm->ui.rePos = &engine::CreateWidget(world(), canvas, "RePos", {});
    gm->playerBikeData.boostParticle1 = &world().CreateObject("BoostParticle");
    world().Build("Main Camera", [&](engine::Object& o) { camera = &o.AddComponent<BikeCamera>(); });
    gm->playerBikeData.bikeCamera = &camera->object();

    BuildPersistentObjects(world());
    // Matches are made by clip name later on, so only the name is kept.
    clipListener = rt->audio->AddClipStartListener([this](const engine::ClipStartEvent& e) { clips.emplace_back(e.clip); });
    engine::Template bikeWithRules{"Bike", [](engine::Object& root) {
                                     BikeTemplate().build(root);
                                     // The 3 is the starting health, which the creation test
                                     // checks.
                                     AddPlayerRules(root, 3);
                                   }};
    bike = &world().Instantiate(bikeWithRules, glm::vec3(0, 5, 0), glm::quat(1, 0, 0, 0));
    rules = bike->GetComponent<PlayerGeneralScript>();
    control = bike->GetComponent<BikeControl>();  // stays disabled: its speed is the test's
    body = bike->GetComponent<engine::Rigidbody>()->body();
    // Without gravity the bike stays at y = 5, the height at which Volume places its triggers.
    body->SetUseGravity(false);
    gm->activePlayer = control;
    gm->activeCharacter = control->bikeSetting.bikerMan;
    camera->target = bike;
    Frames(1);
  }
  void TearDown() override {
    // Both listeners reach into this fixture, so they are removed while it and the audio system
    // still exist.
    engine::log::RemoveListener(listener);
    rt->audio->RemoveClipStartListener(clipListener);
    GameTest::TearDown();
  }
  int Played(const engine::AudioClipPtr& clip) const {
    // A missing clip gives -1 and not 0, so a test that expects a count fails when the clip was
    // never set up.
    return clip ? static_cast<int>(std::count(clips.begin(), clips.end(), clip->Name())) : -1;
  }
  // A trigger volume with a settings record (configured by `set`) and a marker child.
  engine::Object& Volume(const std::string& name, const std::string& tag = "Untagged",
                         const std::function<void(AmbianceGeneralScript&)>& set = {}) {
    return world().Build(name, [&](engine::Object& o) {
      o.tag = tag;
      // 50 ahead of the bike, out of its way, so a volume acts only through Enter unless a test
      // moves it closer.
      o.node().SetLocalPosition({0, 5, 50});
      auto& c = o.AddComponent<engine::BoxCollider>();
      c.size = {4, 4, 1};
      c.isTrigger = true;
      world().CreateObject("Marker", &o);
      // Without `set` the volume has no settings record, and its tag alone decides which rule
      // applies. The flags are set inside the build callback, before the finished object is
      // returned.
      if (set) set(o.AddComponent<AmbianceGeneralScript>());
    });
  }
  // Calls the handler directly, so it works at any distance and even when the collider is switched
  // off. It cannot show that the physics would report the contact.
  void Enter(engine::Object& volume) { rules->OnTriggerEnter(*volume.GetComponent<engine::BoxCollider>()); }
  void Seconds(double s) { world().RunFor(s, 0.02); }
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

  GameManager* gm = nullptr;
  FinishSpy* spy = nullptr;
  BikeCamera* camera = nullptr;
  engine::Text* popUpText = nullptr;
  engine::Object* bike = nullptr;
  PlayerGeneralScript* rules = nullptr;
  BikeControl* control = nullptr;
  engine::PhysicsBody* body = nullptr;
  std::vector<std::string> log;
  std::vector<std::string> clips;
  int listener = 0, clipListener = 0;
};

TEST_F(PlayerRulesTest, CreationTakesTheBodyAndItsDragAndTheController) {
  EXPECT_EQ(rules->host(), static_cast<CourseHost*>(gm));
  EXPECT_EQ(rules->bikeControl.get(), control);
  // 0.05 is the body's own drag, taken over at creation. Later tests expect rules to return to
  // this value.
  EXPECT_FLOAT_EQ(rules->drag, 0.05f);
  EXPECT_EQ(rules->health, 3);
  auto* link = FindLink<VehicleRulesLink>(bike);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->health(), 3);
  // Writing through the link must reach the component's own field and not a copy.
  link->SetHealth(1);
  EXPECT_EQ(rules->health, 1);
  EXPECT_EQ(link->camTarget(), bike->Find("CameraTarget"));
}

TEST_F(PlayerRulesTest, ImmortalVehicleStartsWithTenThousandHealth) {
  engine::Object& other = world().Build("Immortal", [](engine::Object& o) {
    auto& r = o.AddComponent<PlayerGeneralScript>();
    r.health = 2;
    r.immortal = true;
  });
  // No frame has run since the build, so the 10000 already replaces the 2 as the object is
  // created.
  EXPECT_EQ(other.GetComponent<PlayerGeneralScript>()->health, 10000);
}

TEST_F(PlayerRulesTest, ACheckpointFiresOnceAndTheLastOnePassedIsKept) {
  engine::Object& a = Volume("CheckPointA", "CheckPoint");
  engine::Object& b = Volume("CheckPointB", "CheckPoint");
  Enter(a);
  EXPECT_EQ(Played(SoundHandler::instance->checkPoint), 1);
  EXPECT_EQ(gm->lastCheckPoint.get(), &a);
  // The disabled collider is what makes a checkpoint fire once: the physics no longer reports it.
  EXPECT_FALSE(a.GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(a.child(0)->activeSelf());
  EXPECT_EQ(popUpText->text, "Position Saved.");
  Enter(b);
  EXPECT_EQ(gm->lastCheckPoint.get(), &b);
  // Driving through A again: its collider is off, so the physics reports nothing.
  b.node().SetPosition({0, 5, 200});
  // A now stands right in front of the bike and B far beyond its reach. At speed 10 the bike
  // passes A within the second.
  a.node().SetPosition({0, 5, 3});
  // Emptied so that a second "Position Saved." would show.
  popUpText->text.clear();
  body->SetLinearVelocity({0, 0, 10});
  Seconds(1);
  EXPECT_EQ(gm->lastCheckPoint.get(), &b);
  EXPECT_EQ(popUpText->text, "");
  EXPECT_EQ(Played(SoundHandler::instance->checkPoint), 2) << "A once, B once";
}

TEST_F(PlayerRulesTest, CheckpointPassedOnTheCourseThroughPhysics) {
  engine::Object& cp = Volume("CheckPoint", "CheckPoint");
  // The volume is 1 deep, so its near face is at z = 3.5, which the bike reaches in well under a
  // second.
  cp.node().SetPosition({0, 5, 4});
  body->SetLinearVelocity({0, 0, 10});
  Seconds(1);
  EXPECT_EQ(gm->lastCheckPoint.get(), &cp);
  EXPECT_EQ(rules->lastAction(), "checkpoint CheckPoint");
}

TEST_F(PlayerRulesTest, BoosterScalesTheVelocityByDistanceOverSpeedAndStrikesAPose) {
  engine::Object& v = Volume("Booster", "Untagged", [](AmbianceGeneralScript& a) {
    a.booster = true;
    a.endPointDistance = 100;
  });
  // The controller is disabled and does not overwrite this. The boost factor is distance over
  // speed, 100 / 50 = 2, which turns (0, 3, 10) into (0, 6, 20).
  control->speed = 50;
  body->SetLinearVelocity({0, 3, 10});
  Enter(v);
  EXPECT_EQ(body->LinearVelocity(), glm::vec3(0, 6, 20));
  EXPECT_TRUE(rules->temp);
  EXPECT_TRUE(gm->stunt);
  EXPECT_EQ(camera->Switch, 1);
  EXPECT_TRUE(gm->playerBikeData.boostParticle1->activeSelf());
  auto* anim = bike->Find("MainBody/BikerMan")->GetComponent<engine::Animator>();
  // The pose is not chosen on entry: it is still 0 here and is set by the time 0.22 s have passed.
  EXPECT_EQ(anim->GetInteger("Stunt"), 0);
  Seconds(0.22);
  int pose = anim->GetInteger("Stunt");
  // Which of the three poses comes up is not fixed, so only the range is checked.
  EXPECT_GE(pose, 1);
  EXPECT_LE(pose, 3);
  // The rider's inverse kinematics are off while the pose plays.
  EXPECT_FALSE(bike->GetComponentInChildren<BikeAnimation>()->ikActive);
  EXPECT_FALSE(gm->ui.rePos->activeSelf());
  EXPECT_TRUE(v.GetComponent<AmbianceGeneralScript>()->temp);
  Seconds(0.2);
  // 0.42 s after entry both busy flags are down again, the rules' own and the volume's.
  EXPECT_FALSE(rules->temp);
  EXPECT_FALSE(v.GetComponent<AmbianceGeneralScript>()->temp);
}

TEST_F(PlayerRulesTest, BoosterAtStandstillSkipsTheBoostButStillPerformsTheStunt) {
  engine::Object& v = Volume("Booster", "Untagged", [](AmbianceGeneralScript& a) {
    a.booster = true;
    a.endPointDistance = 100;
  });
  // Distance over speed would divide by zero here. The velocity must stay exactly zero, and a NaN
  // would fail the comparison too.
  control->speed = 0;
  body->SetLinearVelocity({0, 0, 0});
  Enter(v);
  EXPECT_EQ(body->LinearVelocity(), glm::vec3(0));
  Seconds(0.3);
  // One pose was counted, so skipping the boost does not skip the stunt.
  EXPECT_EQ(rules->stuntPoses(), 1);
}

TEST_F(PlayerRulesTest, BoosterMeasuresItsDistanceToTheFinishWhenAsked) {
  engine::Object& point = world().CreateObject("CompletePos", gm->finishObj.get());
  point.node().SetPosition({0, 5, 250});
  gm->finishObj->AddComponent<FinishObjScript>().completePos = &point;
  engine::Object& v = Volume("Booster", "Untagged", [](AmbianceGeneralScript& a) {
    a.booster = true;
    a.calculateDistance = true;
  });
  Frames(1);
  // The finish point is at z = 250 and the volume at z = 50, with x and y equal, so the distance
  // is 200.
  EXPECT_FLOAT_EQ(v.GetComponent<AmbianceGeneralScript>()->endPointDistance, 200);
  // The finish is put in its place after the level is built: the booster measures again.
  point.node().SetPosition({0, 5, 150});
  control->speed = 50;
  body->SetLinearVelocity({0, 0, 10});
  Enter(v);
  // Measured again on entry, the distance is 100 and the factor 100 / 50 = 2. The old 200 would
  // have given 4 and a speed of 40.
  EXPECT_FLOAT_EQ(body->LinearVelocity().z, 20);
}

TEST_F(PlayerRulesTest, TheFinishSendsItsCommandOnceAndNotDuringABooster) {
  engine::Object& booster = Volume("Booster", "Untagged", [](AmbianceGeneralScript& a) { a.booster = true; });
  engine::Object& finish = Volume("FinishLine", "Finish");
  engine::Object& finish2 = Volume("FinishLine2", "Finish");
  control->speed = 10;
  Enter(booster);
  Enter(finish);  // within the booster's 0.2 to 0.4 s: ignored
  Frames(1);
  EXPECT_EQ(spy->runs, 0);
  // Waits out the booster's busy time; the same volume that was ignored before now counts.
  Seconds(0.5);
  Enter(finish);
  EXPECT_NEAR(body->Drag(), 5.0f, 0.05f) << "the finish sequence eases it on from 5";
  // Neither another finish volume nor the same one may start a second sequence, since the busy
  // flag stays up after the first.
  Enter(finish2);
  Enter(finish);
  Frames(1);
  EXPECT_EQ(spy->runs, 1);
  EXPECT_TRUE(rules->temp) << "for good";
}

TEST_F(PlayerRulesTest, SpeedPadSwitchesOffFromTheSecondToTheFifthSecondAndSoundsOnce) {
  engine::Object& pad = Volume("Pad", "Untagged", [](AmbianceGeneralScript& a) {
    a.addForce = true;
    a.force = 1.5f;
  });
  // Set away from the base value, so the return to 0.05 below can be seen.
  body->SetDrag(1.0f);
  body->SetLinearVelocity({0, 0, 10});
  Enter(pad);
  // The pad multiplies the velocity by its force: 10 * 1.5 = 15.
  EXPECT_FLOAT_EQ(body->LinearVelocity().z, 15);
  EXPECT_FLOAT_EQ(body->Drag(), 0.05f) << "the base drag";
  auto* a = pad.GetComponent<AmbianceGeneralScript>();
  EXPECT_TRUE(a->temp);
  Seconds(0.5);
  Enter(pad);  // again within 5 s: no second sound (the pad is busy)
  struct Probe {
    double at;
    bool on;
  };
  // Time already spent since the first entry. Each probe runs only the difference, so the first
  // one adds 1.4 s.
  double t = 0.5;
  // The probes sit 0.1 s to either side of the second and fifth seconds, counted from the first
  // entry; entering again at 0.5 s does not shift them.
  for (Probe p : {Probe{1.9, true}, Probe{2.1, false}, Probe{4.9, false}, Probe{5.1, true}}) {
    Seconds(p.at - t);
    t = p.at;
    EXPECT_EQ(pad.activeSelf(), p.on) << p.at;
  }
  EXPECT_FALSE(a->temp) << "free again after 5 s";
}

TEST_F(PlayerRulesTest, SpeedPadPlaysItsBoostSoundOnlyOnceWhileBusy) {
  engine::Object& pad = Volume("Pad", "Untagged", [](AmbianceGeneralScript& a) {
    a.addForce = true;
    // A factor of 1 leaves the velocity as it is; this test is about the sound alone.
    a.force = 1;
  });
  Enter(pad);
  Seconds(0.5);
  Enter(pad);
  Seconds(0.5);
  EXPECT_EQ(Played(SoundHandler::instance->boost2), 1);
}

TEST_F(PlayerRulesTest, OnlyTheFirstMatchingRuleOfStageTwoActs) {
  engine::Object& v = Volume("Mixed", "Untagged", [](AmbianceGeneralScript& a) {
    // Both flags match, and the one tested first has to win.
    a.checkPoint = true;
    a.sparkParticles = true;
  });
  engine::Object& sparkle = world().CreateObject("Sparkle", bike);
  sparkle.SetActive(false);
  rules->sparkleParticle = &sparkle;
  Enter(v);
  EXPECT_TRUE(gm->playerBikeData.boostParticle1->activeSelf());
  EXPECT_FALSE(sparkle.activeSelf());
  Seconds(1);
  // Looked at again after a second, so a sparkle that started late would be caught as well.
  EXPECT_FALSE(sparkle.activeSelf());
  Seconds(1.1);
  // The boost effect has been switched off again 2.1 s after entry.
  EXPECT_FALSE(gm->playerBikeData.boostParticle1->activeSelf());
}

TEST_F(PlayerRulesTest, ForcedStuntOnASpeedPadScalesTheVelocityTwice) {
  engine::Object& v = Volume("Forced", "Untagged", [](AmbianceGeneralScript& a) {
    a.forceStunt = true;
    a.addForce = true;
    a.force = 2;
  });
  rules->drag = 0;  // no drag: the velocity shows the two factors alone
  body->SetDrag(0);
  body->SetLinearVelocity({0, 0, 5});
  Enter(v);
  EXPECT_FLOAT_EQ(body->LinearVelocity().z, 5) << "the prelude waits 0.2 s before its boost";
  Seconds(0.25);
  // The pad's factor of 2 is applied twice, once by the prelude and once by the pad rule: 5 * 2 *
  // 2 = 20.
  EXPECT_NEAR(body->LinearVelocity().z, 20, 1e-3f);
  EXPECT_EQ(rules->stuntPoses(), 1);
}

TEST_F(PlayerRulesTest, DragAndSteeringVolumes) {
  struct Case {
    const char* name;
    std::function<void(AmbianceGeneralScript&)> set;
    double after;
    float drag;
  };
  // Each row gives the time to wait after entry and the drag expected then. Timed rules have two
  // rows, one during the effect and one after: dragNnormal is at 1.5 after 0.5 s and back at the
  // base 0.05 by 1.1 s, while targetDragNnormal holds 4 for its dragDuration of 2 s.
  const Case cases[] = {
      {"fixDrag", [](AmbianceGeneralScript& a) { a.fixDrag = true; a.targetDrag = 3; }, 0.1, 3.0f},
      {"dragNnormal at 0.5 s", [](AmbianceGeneralScript& a) { a.dragNnormal = true; }, 0.5, 1.5f},
      {"dragNnormal at 1.1 s", [](AmbianceGeneralScript& a) { a.dragNnormal = true; }, 1.1, 0.05f},
      {"targetDragNnormal held", [](AmbianceGeneralScript& a) { a.targetDragNnormal = true; a.targetDrag = 4; a.dragDuration = 2; }, 1.9, 4.0f},
      {"targetDragNnormal after", [](AmbianceGeneralScript& a) { a.targetDragNnormal = true; a.targetDrag = 4; a.dragDuration = 2; }, 2.1, 0.05f},
      {"normalizeDrag", [](AmbianceGeneralScript& a) { a.normalizeDrag = true; }, 0.1, 0.05f},
  };
  for (const Case& c : cases) {
    // 0.9 is not an expected result in any row, so a rule that does nothing fails.
    body->SetDrag(0.9f);
    engine::Object& v = Volume(c.name, "Untagged", c.set);
    Enter(v);
    Seconds(c.after);
    EXPECT_FLOAT_EQ(body->Drag(), c.drag) << c.name;
    // Lets the timed rules run out, the longest taking 2 s, so that none of them changes the drag
    // during the next case.
    Seconds(3);
    v.Destroy();
  }
  engine::Object& steer = Volume("Steer", "Untagged", [](AmbianceGeneralScript& a) {
    // This rule reads the shared fields in its own way: force becomes the maximum steering angle
    // and dragDuration the maximum turn.
    a.handleSteer = true;
    a.force = 12;
    a.dragDuration = 0.7f;
  });
  Enter(steer);
  EXPECT_FLOAT_EQ(control->bikeSetting.maxSteerAngle, 12);
  EXPECT_FLOAT_EQ(control->bikeSetting.maxTurn, 0.7f);
}

TEST_F(PlayerRulesTest, CamAngleLandsExactlyOnItsTarget) {
  camera->Angle = 10;
  // Frame lengths from smooth to very coarse: the last step of the ease must not leave the angle
  // short of the target or past it.
  for (double dt : {1.0 / 60.0, 1.0 / 7.0, 0.25}) {
    camera->Angle = 10;
    rules->StartRoutine(rules->CamAngle(camera, 3, 10, 40));
    // Even at 1/60 s, 400 frames are more than 6 s, so the 3 s ease has ended in each round.
    for (int i = 0; i < 400; ++i) world().Frame(dt);
    // Compared exactly on purpose; a value that is merely close is a failure.
    EXPECT_EQ(camera->Angle, 40.0f) << dt;
  }
  // Through a volume: eased over 3 s from the camera's angle.
  Seconds(0.1);
  camera->Angle = 20;
  engine::Object& v = Volume("Angle", "Untagged", [](AmbianceGeneralScript& a) {
    a.camAngle = true;
    a.angle = 35;
  });
  Enter(v);
  Seconds(1.5);
  // Halfway through the 3 s the angle is midway between 20 and 35, at 27.5.
  EXPECT_NEAR(camera->Angle, 27.5f, 0.3f);
  Seconds(1.6);
  EXPECT_EQ(camera->Angle, 35.0f);
}

TEST_F(PlayerRulesTest, SeeThroughWhileInsideANormalShaderVolume) {
  engine::MeshRenderer* wall = nullptr;
  world().Build("Wall", [&](engine::Object& o) { wall = &o.AddComponent<engine::MeshRenderer>(); });
  engine::Material glass, stone;
  // The alpha tells the two materials apart below: 0.3 means see-through, 1 means solid.
  glass.baseColor = {1, 1, 1, 0.3f};
  stone.baseColor = {0.5f, 0.5f, 0.5f, 1};
  wall->materials = {stone};
  engine::Object& v = Volume("Tunnel", "Untagged", [&](AmbianceGeneralScript& a) {
    a.changeShader = true;
    a.normalShader = true;
    a.objToChangeShader = {&wall->object()};
    a.transparentMat = {glass};
    a.normalMat = {stone};
  });
  Enter(v);
  EXPECT_EQ(wall->material().baseColor.a, 0.3f);
  rules->OnTriggerExit(*v.GetComponent<engine::BoxCollider>());
  EXPECT_EQ(wall->material().baseColor.a, 1.0f);
  // A volume without normalShader leaves things as they are on exit.
  v.GetComponent<AmbianceGeneralScript>()->normalShader = false;
  Enter(v);
  rules->OnTriggerExit(*v.GetComponent<engine::BoxCollider>());
  EXPECT_EQ(wall->material().baseColor.a, 0.3f);
}

TEST_F(PlayerRulesTest, TrackEventsAndFalls) {
  int started = 0;
  // Tagged as a fall and flagged as a track event at once, to show which of the two rules is
  // matched first.
  engine::Object& track = Volume("Track", "Fall", [&](AmbianceGeneralScript& a) {
    a.activateTrack = true;
    a.startAction.AddListener([&] { ++started; });
  });
  Enter(track);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(gm->inWater) << "activateTrack is matched first";
  engine::Object& fall = Volume("Fall", "Fall");
  // This volume has the tag but no settings record, so nothing is matched ahead of the fall.
  Enter(fall);
  EXPECT_EQ(rules->lastAction(), "fall");
}

TEST_F(PlayerRulesTest, PathVolumeMovesTheProjectorOntoItsPathAndRestartsItsTweens) {
  engine::PathComponent* path = nullptr;
  world().Build("Path2", [&](engine::Object& o) {
    path = &o.AddComponent<engine::PathComponent>();
    path->spline.SetPoints({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
  });
  engine::Object& v = Volume("Switch", "Untagged", [&](AmbianceGeneralScript& a) {
    a.splinePath = true;
    a.splineComputer = &path->object();
  });
  auto* projector = bike->GetComponentInChildren<engine::SplineProjector>(true);
  ASSERT_NE(projector, nullptr);
  engine::Object& mover = projector->object();
  glm::vec3 start = mover.node().position();
  // With its 0.5 s delay and 1 s of movement the tween ends after 1.5 s, so it is finished when
  // the 2 s below are over.
  engine::TweenMove(mover, start + glm::vec3(0, 0, 2), 1.0f).SetDelay(0.5f);
  Seconds(2);
  EXPECT_NEAR(mover.node().position().z, start.z + 2, 1e-3f);
  // Put back by hand, so that any movement from here on comes from the restarted tween.
  mover.node().SetPosition(start);
  Enter(v);
  EXPECT_EQ(projector->path.get(), path);
  Seconds(0.4);
  EXPECT_NEAR(mover.node().position().z, start.z, 1e-3f) << "restarted: its start delay again";
  // 1.6 s after the restart, just past the 1.5 s that the delay and the move take together.
  Seconds(1.2);
  EXPECT_NEAR(mover.node().position().z, start.z + 2, 1e-3f) << "and then the move";
}

TEST_F(PlayerRulesTest, StuntDoneGivesBackTheButtonAndTheFollowViewUnlessTheRunIsOver) {
  engine::Object& sparkle = world().CreateObject("Sparkle", bike);
  rules->sparkleParticle = &sparkle;
  gm->ui.rePos->SetActive(false);
  // Sets up the state in the middle of a stunt: button hidden, stunt view on, both stunt flags up.
  // View 1 is the one a booster switches to.
  camera->Switch = 1;
  gm->stunt = gm->stunt2 = true;
  rules->StuntDoneNow();
  EXPECT_TRUE(gm->ui.rePos->activeSelf());
  EXPECT_FALSE(sparkle.activeSelf());
  EXPECT_EQ(camera->Switch, 0) << "back to the follow view";
  EXPECT_FALSE(gm->stunt || gm->stunt2);
  // After the finish the finish views stay.
  gm->ui.rePos->SetActive(false);
  // The game-over flag alone must keep the button hidden and leave the view at 3, although the
  // same call resets both during a ride.
  gm->gameOver = true;
  camera->Switch = 3;
  rules->StuntDoneNow();
  EXPECT_FALSE(gm->ui.rePos->activeSelf());
  EXPECT_EQ(camera->Switch, 3);
}

}  // namespace
