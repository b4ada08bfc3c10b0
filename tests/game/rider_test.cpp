#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/rigidbody.h"
#include "game/play/game_manager.h"
#include "game/vehicle/play_links.h"
#include "game/play/gameplay_scene.h"
#include "game/scenes/scenes.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_animation.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/rider.h"
#include "game/vehicle/performing_stunt.h"
#include "game/vehicle/stunt_links.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct FakeCamera : engine::Component, FollowCameraLink {
  int lastSwitch = -1;
  void SetTargets(engine::Object*, engine::Object*) override {}
  float maximumFOV() const override { return 60; }
  void SetMaximumFOV(float) override {}
  void SetSwitch(int v) override { lastSwitch = v; }
  void TriggerShader() override {}
  void SetScreenFilters(bool) override {}
};

struct FakeRules : engine::Component, StuntEndListener {
  int calls = 0;
  void StuntDoneNow() override { ++calls; }
};

class RiderTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    BuildTestTrackCourse(world());
    bikeObj = &SpawnTestBike(world());
    bike = bikeObj->GetComponent<BikeControl>();
    rider = bikeObj->GetComponentInChildren<BikeAnimation>();
    ASSERT_NE(rider, nullptr);
    anim = rider->animator.get();
    ASSERT_NE(anim, nullptr);
    stunt = rider->object().GetComponent<PerformingStunt>();
    ASSERT_NE(stunt, nullptr);
    Frames(30);
  }
  // A gameplay controller with the links the stunt end uses (its own frame work off).
  GameManager& Controller() {
    world().Build("GameManager", [&](engine::Object& o) {
      gm = &o.AddComponent<GameManager>();
      gm->SetEnabled(false);
      gm->activeCharacter = &rider->object();
      gm->ui.rePos = &world().CreateObject("rePos", &o);
      gm->playerBikeData.boostParticle1 = &world().CreateObject("boost", &o);
      engine::Object& cam = world().CreateObject("BikeCamera", &o);
      camera = &cam.AddComponent<FakeCamera>();
      gm->playerBikeData.bikeCamera = &cam;
    });
    return *gm;
  }
  // Starts pose n the way the booster does and plays until the rider is back riding.
  void PlayStunt(int n) {
    rider->ikActive = false;
    anim->SetInteger("Stunt", n);
    Frames(2);
    ASSERT_EQ(anim->currentState(), "Stunt" + std::to_string(n));
    for (int i = 0; i < 600 && anim->currentState() != "Ride"; ++i) Frames(1);
    ASSERT_EQ(anim->currentState(), "Ride");
  }
  // Stops the controller so the values a test writes into it stay as written.
  void HoldController() {
    bike->SetEnabled(false);
    bike->Backward = false;
    bike->currentGear = 1;
  }
  glm::vec3 Joint(const char* path) { return rider->object().node().Find(path)->position(); }

  engine::Object* bikeObj = nullptr;
  BikeControl* bike = nullptr;
  BikeAnimation* rider = nullptr;
  engine::Animator* anim = nullptr;
  PerformingStunt* stunt = nullptr;
  GameManager* gm = nullptr;
  FakeCamera* camera = nullptr;
};

TEST_F(RiderTest, EveryStuntClipEndsInExactlyOnePayingCall) {
  auto ctrl = RiderController();
  for (int pose = 1; pose <= 3; ++pose) {
    const engine::AnimState* s = ctrl->Find("Stunt" + std::to_string(pose));
    ASSERT_NE(s, nullptr);
    const engine::AnimClip& clip = *s->motions.front().clip;
    int paying = 0;
    for (const auto& e : clip.events)
      for (const char* f : {"StuntDoneNow", "StuntDoneNowDouble", "AnimationEnded"}) paying += e.function == f;
    EXPECT_EQ(paying, 1) << clip.name;
    EXPECT_FLOAT_EQ(clip.events.back().time, clip.length) << clip.name;
    EXPECT_FALSE(clip.loop);
  }
}

TEST_F(RiderTest, StuntsPayIntoTheControllerAndSettleTheRide) {
  GameManager& c = Controller();
  auto& rules = bikeObj->AddComponent<FakeRules>();  // found on the vehicle above the rider
  c.ui.rePos->SetActive(false);
  c.stunt = true;
  PlayStunt(1);  // StuntDoneNow
  EXPECT_EQ(c.stuntReward, 20);
  EXPECT_EQ(rules.calls, 1);
  EXPECT_TRUE(rider->ikActive);  // released when the stunt state was left
  world().SetTimeScale(1.2);     // nitro running when the next one ends
  PlayStunt(2);                  // StuntDoneNowDouble
  EXPECT_EQ(c.stuntReward, 60);
  EXPECT_DOUBLE_EQ(world().timeScale(), 1.0);
  EXPECT_EQ(anim->GetInteger("Stunt"), 0);
  PlayStunt(3);  // AnimationEnded: 20, camera back to the follow view, flags cleared
  EXPECT_EQ(c.stuntReward, 80);
  EXPECT_EQ(camera->lastSwitch, 0);
  EXPECT_FALSE(c.stunt);
  EXPECT_TRUE(c.ui.rePos->activeSelf());
  EXPECT_FALSE(c.playerBikeData.boostParticle1->activeSelf());
  EXPECT_EQ(rules.calls, 2);
  EXPECT_EQ(stunt->paid() + rider->paid(), 80);
}

TEST_F(RiderTest, LeavingAStuntStateEarlyReleasesTheRiderWithoutPaying) {
  GameManager& c = Controller();
  std::vector<std::string> lines;
  int id = engine::log::AddListener([&](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
  rider->ikActive = false;
  anim->SetInteger("Stunt", 2);
  Frames(20);
  ASSERT_EQ(anim->currentState(), "Stunt2");
  anim->SetInteger("Stunt", 0);  // e.g. a fall puts the vehicle back mid-stunt
  Frames(2);
  engine::log::RemoveListener(id);
  EXPECT_EQ(anim->currentState(), "Ride");
  EXPECT_TRUE(rider->ikActive);
  EXPECT_EQ(c.stuntReward, 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ended"), 1);
}

TEST_F(RiderTest, HandsAndFeetHoldTheGripPointsWhileIkIsActive) {
  HoldController();
  bike->speed = 40.0f;  // above 30 the left foot is on its peg too
  Frames(2);
  struct Case {
    const char* joint;
    engine::WeakRef<engine::Object> point;
  };
  for (const Case& c : {Case{rider_joint::kHandR, rider->IKPoints.rightHand},
                        Case{rider_joint::kHandL, rider->IKPoints.leftHand},
                        Case{rider_joint::kFootR, rider->IKPoints.rightFoot},
                        Case{rider_joint::kFootL, rider->IKPoints.leftFoot}})
    EXPECT_LT(glm::length(Joint(c.joint) - c.point->node().position()), 0.01f) << c.joint;
  // In a stunt the hands follow the clip, off the bars.
  rider->ikActive = false;
  anim->SetInteger("Stunt", 2);
  Frames(50);
  EXPECT_GT(glm::length(Joint(rider_joint::kHandR) - rider->IKPoints.rightHand->node().position()), 0.3f);
  for (const char* j : {rider_joint::kHandR, rider_joint::kFootL, rider_joint::kHead})
    EXPECT_TRUE(std::isfinite(Joint(j).x) && std::isfinite(Joint(j).y)) << j;
}

TEST_F(RiderTest, FeedsSpeedLeanAndGroundContact) {
  HoldController();
  bike->speed = 60.0f;
  bike->steer = 0.5f;
  bike->grounded = true;
  Frames(1);
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 60.0f);
  EXPECT_FLOAT_EQ(anim->GetFloat("right"), 0.5f);
  // Slow: the lean eases out at 10 per second.
  bike->speed = 20.0f;
  rider->OnFrame();
  EXPECT_LT(anim->GetFloat("right"), 0.5f);
  // Slowly rolling back: the right hand and the feet let go of the bike.
  bike->Backward = true;
  bike->currentGear = 0;
  bike->speed = 1.5f;
  Frames(1);
  EXPECT_GT(glm::length(Joint(rider_joint::kHandR) - rider->IKPoints.rightHand->node().position()), 0.1f);
  EXPECT_LT(glm::length(Joint(rider_joint::kHandL) - rider->IKPoints.leftHand->node().position()), 0.01f);
  // Reversing in the lowest gear plays the riding loop backwards.
  bike->Backward = true;
  bike->currentGear = 0;
  bike->speed = 5.0f;
  rider->OnFrame();
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), -5.0f);
  // Off the ground the riding pose holds for 0.2 s before the airborne one.
  bike->Backward = false;
  rider->grounded = true;
  rider->groundedTime = 2.0f;
  nlohmann::json j;
  double t = 0;
  while (rider->grounded && t < 1.0) {
    bike->grounded = false;
    Frames(1);
    t += kDt;
  }
  EXPECT_NEAR(t, 0.2, 0.02);
  rider->Inspect(j);
  EXPECT_EQ(j["parameters"]["grounded"], false);
  EXPECT_TRUE(j.contains("state"));
  EXPECT_TRUE(j.contains("ikActive"));
}

TEST_F(RiderTest, RagdollSwitchAndTheCrashedBranch) {
  std::vector<engine::Rigidbody*> bodies;
  rider->object().GetComponentsInChildren(bodies, true);
  ASSERT_GE(bodies.size(), 10u);
  for (auto* rb : bodies) EXPECT_TRUE(rb->body()->IsKinematic());
  rider->DisableRagdoll(true);
  std::vector<engine::ColliderComponent*> cols;
  rider->object().GetComponentsInChildren(cols, true);
  for (auto* rb : bodies) EXPECT_FALSE(rb->body()->IsKinematic());
  for (auto* c : cols) EXPECT_TRUE(c->enabled());
  Frames(1);  // the timer is 0: the animation takes the rider back
  EXPECT_FALSE(rider->ragdollOn());
  for (auto* rb : bodies) EXPECT_TRUE(rb->body()->IsKinematic());
  for (auto* c : cols) EXPECT_FALSE(c->enabled());
  // A crashed vehicle is righted, heading kept, and the crash cleared in the next frame.
  bike->myRigidbody->Teleport(bikeObj->node().position(), engine::math::Euler(0, 30, 80));
  bike->crash = true;
  Frames(1);
  EXPECT_FALSE(bike->crash);
  EXPECT_NEAR(engine::math::DeltaAngle(bikeObj->node().eulerAngles().z, 0.0f), 0.0f, 3.0f);
  EXPECT_NEAR(bikeObj->node().eulerAngles().y, 30.0f, 3.0f);
}

TEST_F(GameTest, AStuntInTheGameplaySceneCountsTowardTheLevelsStuntCoins) {
  // The gameplay scene on its built-in course and bike (the standard template).
  constexpr int kBuiltInGameplay = 90;
  world().RegisterScene(kBuiltInGameplay, "gameplay (built-in)", [](engine::World& w) {
    BuildPersistentObjects(w);
    BuildGameplayScene(w, {false, true});
  });
  world().LoadScene(kBuiltInGameplay);
  GameManager* gm = nullptr;
  BikeAnimation* rider = nullptr;
  for (int i = 0; i < 60 * 20 && !rider; ++i) {
    Frames(1);
    gm = GameManager::instance.in(world());
    engine::Object* character = gm ? gm->activeCharacter.get() : nullptr;
    rider = character ? character->GetComponent<BikeAnimation>() : nullptr;
  }
  ASSERT_NE(rider, nullptr) << "no rider on the spawned vehicle";
  engine::Animator* anim = rider->animator.get();
  ASSERT_NE(anim, nullptr);
  const int before = gm->stuntReward;
  engine::Object* rePos = gm->ui.rePos.get();
  ASSERT_NE(rePos, nullptr);
  rePos->SetActive(false);  // a stunt pose hides it
  rider->ikActive = false;
  anim->SetInteger("Stunt", 2);
  Frames(3);
  EXPECT_EQ(anim->currentState(), "Stunt2");
  Frames(60 * 3);
  EXPECT_EQ(anim->currentState(), "Ride");
  EXPECT_EQ(gm->stuntReward, before + 40);
  EXPECT_TRUE(rider->ikActive);
  EXPECT_TRUE(rePos->activeSelf()) << "the vehicle's rules give the reposition button back";

  // A stunt that ends after the run is over still pays, and the reposition button
  // stays hidden.
  gm->gameOver = true;
  rePos->SetActive(false);
  rider->ikActive = false;
  anim->SetInteger("Stunt", 1);
  Frames(60 * 3);
  EXPECT_EQ(anim->currentState(), "Ride");
  EXPECT_EQ(gm->stuntReward, before + 60);
  EXPECT_FALSE(rePos->activeSelf());
}

TEST(CountRotation, SumsSignedTurnsAboutTheVerticalAxis) {
  engine::log::SetQuiet(true);
  engine::World w;
  CountRotation* c = nullptr;
  engine::Object& o = w.Build("Spinner", [&](engine::Object& obj) { c = &obj.AddComponent<CountRotation>(); });
  auto turn = [&](float from, float to) {  // in 1-degree frames, from +z toward +x is positive
    float step = to > from ? 1.0f : -1.0f;
    for (float a = from + step; step > 0 ? a <= to : a >= to; a += step) {
      o.node().SetRotation(engine::math::Euler(0, a, 0));
      c->OnFrame();
    }
  };
  turn(0, 270);
  turn(270, 180);
  EXPECT_NEAR(c->totalRotation, 180.0f, 0.01f);
  EXPECT_EQ(c->nrOfRotations(), 0);
  turn(180, 360);
  EXPECT_NEAR(c->totalRotation, 360.0f, 0.01f);
  EXPECT_EQ(c->nrOfRotations(), 1);
  for (float total : {-725.0f, -359.9f, 719.9f}) {
    c->totalRotation = total;
    EXPECT_EQ(c->nrOfRotations(), static_cast<int>(total) / 360) << total;
  }
  c->totalRotation = -725.0f;
  EXPECT_EQ(c->nrOfRotations(), -2);
  // Straight up: no heading, that frame and the next add nothing.
  c->totalRotation = 0;
  c->Step({0, 1, 0});
  EXPECT_EQ(c->totalRotation, 0.0f);
  c->Step({0, 0, 1});
  EXPECT_EQ(c->totalRotation, 0.0f);
  // A pitch over the top reverses the heading in one frame: +180 when c is exactly 0.
  c->Step({0, 0, -1});
  EXPECT_NEAR(c->totalRotation, 180.0f, 1e-3f);
}

}  // namespace
