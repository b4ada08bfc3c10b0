// The shipped campaign in the gameplay scene: every level object, camera, figure and
// volume flag the course rules know is placed by some level, vehicle or the scene; a
// camera marker volume stops the later rules; the revive offer's own countdown ends a
// run once.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "engine/anim/timeline.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera_component.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ads/banner_disable.h"
#include "game/ads/social_media_sharing.h"
#include "game/content/level_builder.h"
#include "game/play/game_manager.h"
#include "game/play/revive_game.h"
#include "game/scenes/scenes.h"
#include "game/state/game_stat.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_switch.h"
#include "game/vehicle/performing_stunt.h"
#include "game/vehicle/police_lights.h"
#include "game/world/ambiance_general_script.h"
#include "game/world/auto_disable.h"
#include "game/world/auto_disabler.h"
#include "game/world/blink_meshes.h"
#include "game/world/cam_rotate.h"
#include "game/world/camera_animation.h"
#include "game/world/change_material.h"
#include "game/world/character_script.h"
#include "game/world/finish_obj_script.h"
#include "game/world/generate_objs.h"
#include "game/world/look_at_player.h"
#include "game/world/move_chain.h"
#include "game/world/player_camera_masking.h"
#include "game/world/player_general_script.h"
#include "game/world/rotate_camers.h"
#include "game/world/timeline_manager.h"
#include "game/world/total_distance.h"
#include "tests/game/game_fixture.h"
#include "tests/game/shipped_content.h"

using namespace game;
using testing_support::GameTest;
using testing_support::Shipped;

namespace {

void Walk(engine::Object& o, const std::function<void(engine::Object&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.child(i), visit);
}

class CampaignPiecesTest : public GameTest {
protected:
  // The gameplay scene for level `level` on vehicle `vehicle`, with the vehicle placed.
  GameManager* Ride(int level, int vehicle) {
    if (!GameStat::instance) {
      world().LoadScene(kGameplayScene);
      Frames(1);
    }
    GameStat::instance->levelId = level;
    GameStat::instance->vehicleId = vehicle;
    world().LoadScene(kGameplayScene);
    Frames(2);
    GameManager* gm = GameManager::instance.get();
    for (int i = 0; gm && i < 60 * 30 && !gm->activePlayer; ++i) Frames(1);
    return gm;
  }
  void EachObject(const std::function<void(engine::Object&)>& visit) {
    for (engine::Object* root : world().roots()) Walk(*root, visit);
  }
};

template <class T>
std::function<bool(engine::Object&)> Has() {
  return [](engine::Object& o) { return o.GetComponent<T>() != nullptr; };
}

// Walks every shipped level in the gameplay scene and records what is placed; fails
// for each component or flag that no level, vehicle or the scene carries.
TEST_F(CampaignPiecesTest, EveryCoursePieceIsPlacedSomewhere) {
  const std::vector<std::pair<std::string, std::function<bool(engine::Object&)>>> pieces = {
      {"MoveChain", Has<MoveChain>()},
      {"AutoDisable on a level piece",
       [](engine::Object& o) { return o.GetComponent<AutoDisable>() && !o.GetComponent<engine::CameraComponent>(); }},
      {"AutoDisabler", Has<AutoDisabler>()},
      {"BlinkMeshes", Has<BlinkMeshes>()},
      {"ChangeMaterial with a choice",
       [](engine::Object& o) {
         auto* c = o.GetComponent<ChangeMaterial>();
         return c && c->carMats.size() >= 2 && c->meshRenderer;
       }},
      {"GenerateObjs with copies",
       [](engine::Object& o) {
         auto* g = o.GetComponent<GenerateObjs>();
         return g && !g->objs.empty() && o.childCount() == g->objs.size();
       }},
      {"TimelineManager on a timeline with its fade marker",
       [](engine::Object& o) {
         auto* t = o.GetComponent<engine::Timeline>();
         if (!t || !o.GetComponent<TimelineManager>()) return false;
         for (const auto& m : t->markers)
           if (m.name == "PlayEvent") return true;
         return false;
       }},
      {"CamRotate", Has<CamRotate>()},
      {"LookAtPlayer", Has<LookAtPlayer>()},
      {"RotateCamers", Has<RotateCamers>()},
      {"CameraAnimation", Has<CameraAnimation>()},
      {"CharacterScript", Has<CharacterScript>()},
      {"PlayerCameraMasking on the follow camera",
       [](engine::Object& o) { return o.GetComponent<PlayerCameraMasking>() && o.GetComponent<BikeCamera>(); }},
      {"a line of sight on the follow camera",
       [](engine::Object& o) {
         auto* c = o.GetComponent<BikeCamera>();
         return c && c->lineOfSightMask != 0;
       }},
      {"ReviveGame under the revive panel",
       [](engine::Object& o) {
         return o.GetComponent<ReviveGame>() && o.Path().rfind("Canvas/RevivePanel/", 0) == 0;
       }},
      {"bannerDisable", Has<bannerDisable>()},
      {"SocialMedia_Sharing on the level-complete panel",
       [](engine::Object& o) {
         return o.GetComponent<SocialMedia_Sharing>() && o.Path().rfind("Canvas/LevelComplete/", 0) == 0;
       }},
      {"CountRotation on the vehicle",
       [](engine::Object& o) { return o.GetComponent<CountRotation>() && o.GetComponent<BikeControl>(); }},
      {"TotalDistanceTravelled with its path projector",
       [](engine::Object& o) {
         auto* t = o.GetComponent<TotalDistanceTravelled>();
         return t && t->splineProjector;
       }},
      {"RearLookAt", Has<RearLookAt>()},
      {"the vehicle's sparkle object",
       [](engine::Object& o) {
         auto* r = o.GetComponent<PlayerGeneralScript>();
         return r && r->sparkleParticle && r->sparkleParticle->childCount() > 0;
       }},
      {"a light bar", Has<PoliceLights>()},
      {"the finish record's figure, animation and parts",
       [](engine::Object& o) {
         auto* f = o.GetComponent<FinishObjScript>();
         return f && f->player && f->finishObjMat && f->celebration && f->particle && !f->mats.empty() &&
                !f->containers.empty();
       }},
  };
  const std::vector<std::string> flags = {
      "booster",    "boostNDrag",    "checkPoint",   "addForce",     "sparkParticles", "calculateDistance",
      "camAngle",   "fixDrag",       "handleDrag",   "normalizeDrag", "dragNnormal",   "switchCam",
      "activateTrack", "changeShader", "forceStunt", "targetDragNnormal", "handleSteer", "normalShader",
      "splinePath"};
  std::map<std::string, std::set<std::string>> where;
  ASSERT_EQ(Shipped().levels.size(), 12u);
  for (int level = 0; level < 12; ++level) {
    // Vehicles 4 and 6 carry light bars; the others take turns.
    const int vehicle = level == 4 ? 4 : level == 6 ? 6 : level % 4;
    GameManager* gm = Ride(level, vehicle);
    ASSERT_TRUE(gm && gm->activePlayer) << level;
    const std::string name = Shipped().levels[static_cast<std::size_t>(level)].name;
    EachObject([&](engine::Object& o) {
      for (const auto& [piece, test] : pieces)
        if (test(o)) where[piece].insert(name);
      if (auto* a = o.GetComponent<AmbianceGeneralScript>()) {
        const std::map<std::string, bool> on = {
            {"booster", a->booster},           {"boostNDrag", a->boostNDrag},     {"checkPoint", a->checkPoint},
            {"addForce", a->addForce},         {"sparkParticles", a->sparkParticles},
            {"calculateDistance", a->calculateDistance && a->endPointDistance > 0},
            {"camAngle", a->camAngle},         {"fixDrag", a->fixDrag},           {"handleDrag", a->handleDrag},
            {"normalizeDrag", a->normalizeDrag}, {"dragNnormal", a->dragNnormal}, {"switchCam", a->switchCam},
            {"activateTrack", a->activateTrack && a->startAction.size() > 0},
            {"changeShader", a->changeShader}, {"forceStunt", a->forceStunt},
            {"targetDragNnormal", a->targetDragNnormal}, {"handleSteer", a->handleSteer},
            {"normalShader", a->normalShader}, {"splinePath", a->splinePath}};
        for (const auto& [flag, set] : on)
          if (set) where["flag " + flag].insert(name);
      }
    });
  }
  for (const auto& [piece, test] : pieces) EXPECT_FALSE(where[piece].empty()) << piece << " is placed nowhere";
  for (const std::string& flag : flags) EXPECT_FALSE(where["flag " + flag].empty()) << flag << " is used by no level";
  // The light bars are on vehicles 4 and 6 only.
  EXPECT_EQ(where["a light bar"], (std::set<std::string>{Shipped().levels[4].name, Shipped().levels[6].name}));
}

// A camera marker volume ends the last checks: the drag and boost rules after it in
// that list do not act, though the volume carries them.
TEST_F(CampaignPiecesTest, ACameraMarkerVolumeStopsTheLaterRules) {
  int level = -1;
  for (std::size_t i = 0; i < Shipped().levels.size() && level < 0; ++i)
    for (const auto& v : Shipped().levels[i].triggers)
      if (v.ambiance && v.ambiance->switchCam && (v.ambiance->normalizeDrag || v.ambiance->boostNDrag))
        level = static_cast<int>(i);
  ASSERT_GE(level, 0) << "no shipped volume has switchCam with a later rule";
  GameManager* gm = Ride(level, 0);
  ASSERT_TRUE(gm && gm->activePlayer);
  engine::Object& bike = *gm->playerObject();
  auto* rules = bike.GetComponent<PlayerGeneralScript>();
  engine::PhysicsBody* body = bike.GetComponent<engine::Rigidbody>()->body();
  AmbianceGeneralScript* marker = nullptr;
  EachObject([&](engine::Object& o) {
    if (auto* a = o.GetComponent<AmbianceGeneralScript>(); a && a->switchCam) marker = a;
  });
  ASSERT_NE(marker, nullptr);
  auto* collider = marker->object().GetComponent<engine::BoxCollider>();
  for (const bool switchCam : {true, false}) {
    SCOPED_TRACE(switchCam);
    marker->switchCam = switchCam;
    body->SetDrag(0.7f);
    body->SetLinearVelocity({0, 0, 10});
    rules->OnTriggerEnter(*collider);  // the routine's steps without waits run inside the call
    if (switchCam) {
      EXPECT_FLOAT_EQ(body->Drag(), 0.7f) << "normalizeDrag acted";
      EXPECT_NEAR(body->LinearVelocity().z, 10.0f, 1e-3f) << "boostNDrag acted";
    } else {
      EXPECT_FLOAT_EQ(body->Drag(), rules->drag) << "without the marker the drag is normalised";
    }
  }
}

// The revive panel's own countdown lives under the panel: a revival hides the panel and
// stops it; an offer that runs out ends the run as failed once, its coins banked once.
TEST_F(CampaignPiecesTest, TheRevivePanelsCountdownStopsWithARevivalAndEndsARunOnce) {
  for (const bool revived : {true, false}) {
    SCOPED_TRACE(revived);
    rt = std::make_unique<app::Runtime>(testing_support::TestOptions());
    GameManager* gm = Ride(0, 0);
    ASSERT_TRUE(gm && gm->activePlayer);
    Frames(60 * 10);  // the countdown is over
    store().SetInt("TotalCoins", 1000);
    gm->stuntReward = 40;
    auto* rules = gm->playerObject()->GetComponent<PlayerGeneralScript>();
    rules->health = 1;
    gm->InWaterGameEnd();
    Frames(2);
    engine::Object* own = world().Find("Canvas/RevivePanel/Card/ReviveGame");
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->activeInHierarchy());
    Frames(60 * 2);
    auto* seconds = world().Find("Canvas/RevivePanel/Card/ReviveGame/Seconds")->GetComponent<engine::Text>();
    EXPECT_EQ(seconds->text, "3") << "the panel's own countdown runs";
    if (revived) gm->ReviveVideoCompleted();
    Frames(60 * 8);
    EXPECT_EQ(gm->ui.levelFail->activeSelf(), !revived);
    EXPECT_EQ(store().GetInt("TotalCoins"), revived ? 1000 : 1040);
    EXPECT_FALSE(gm->ui.revivePanel->activeSelf());
  }
}

// Holding the throttle and nothing else: the two teaching levels can be ridden that
// (Off until the later courses are reworked: five of them still finish that way.)
// way; every later level needs braking, steering, the right speed or timing.
TEST_F(CampaignPiecesTest, ThrottleAloneFinishesOnlyTheTeachingLevels) {
  std::vector<std::string> finished;
  for (int level = 0; level < 12; ++level) {
    rt = std::make_unique<app::Runtime>(testing_support::TestOptions());
    GameManager* gm = Ride(level, 0);
    ASSERT_TRUE(gm && gm->activePlayer) << level;
    if (!gm->showCutscene) Frames(60 * 9 + 5);  // the countdown
    rt->input.KeyDown(273);  // up arrow: the throttle
    const auto& data = Shipped().levels[static_cast<std::size_t>(level)];
    for (int frame = 0; frame < static_cast<int>(60 * data.timeLimit * 2) && !gm->gameOver; ++frame) Frames(1);
    rt->input.KeyUp(273);
    Frames(60 * 8);  // a finish shows its panel; a revive offer runs out
    const bool completed = gm->ui.levelComplete && gm->ui.levelComplete->activeSelf();
    std::cout << data.name << ": " << (completed ? "finished" : gm->gameOver ? "failed" : "not finished") << "\n";
    if (completed) finished.push_back(data.name);
  }
  std::vector<std::string> teaching;
  for (const std::string& name : finished)
    if (name != Shipped().levels[0].name && name != Shipped().levels[1].name) teaching.push_back(name);
  EXPECT_TRUE(teaching.empty()) << "throttle alone finishes " << ::testing::PrintToString(teaching);
}

// The level-complete panel's "Turns" line: the vehicle's whole turns about the vertical
// axis, whichever way, written when the panel shows.
TEST_F(CampaignPiecesTest, TheCompletePanelShowsTheWholeTurns) {
  GameManager* gm = Ride(0, 0);
  ASSERT_TRUE(gm && gm->activePlayer);
  auto* count = gm->playerObject()->GetComponent<CountRotation>();
  ASSERT_NE(count, nullptr);
  count->totalRotation = -725.0f;
  gm->ui.levelComplete->SetActive(true);
  auto* turns = world().Find("Canvas/LevelComplete/Card/Turns")->GetComponent<engine::Text>();
  EXPECT_EQ(turns->text, "2");
  gm->ui.levelComplete->SetActive(false);
  count->totalRotation = 359.0f;
  gm->ui.levelComplete->SetActive(true);
  EXPECT_EQ(turns->text, "0");
}

}  // namespace
