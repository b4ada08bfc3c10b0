// Hazards and level objects: water, the finish record and the decoration scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/play/game_manager.h"
#include "game/vehicle/play_links.h"
#include "game/world/auto_disable.h"
#include "game/world/auto_disabler.h"
#include "game/world/blink_meshes.h"
#include "game/world/change_material.h"
#include "game/pieces/course_pieces.h"
#include "game/world/finish_obj_script.h"
#include "game/world/generate_objs.h"
#include "game/world/move_chain.h"
#include "game/world/player_general_script.h"
#include "game/world/water_script.h"
#include "game/vehicle/bike_control.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

// Each test builds its own small scene and steps the world by hand, so the waits are game time,
// not real time.
class LevelObjectsTest : public GameTest {
protected:
  // Runs frames of 1/50 s (one physics step each) for `seconds` of game time.
  void Seconds(double seconds) { world().RunFor(seconds, 0.02); }
  // The red channel serves as a label: tests read it back to tell which material a renderer was
  // given.
  engine::Material Coloured(float r) {
    engine::Material m;
    m.baseColor = {r, 0, 0, 1};
    return m;
  }
};

TEST_F(LevelObjectsTest, MoveChainScrollsWithGameTimeOnly) {
  MoveChain* chain = nullptr;
  engine::MeshRenderer* r = nullptr;
  world().Build("Chain", [&](engine::Object& o) {
    r = &o.AddComponent<engine::MeshRenderer>();
    chain = &o.AddComponent<MoveChain>();
  });
  Seconds(10);
  // An offset of 0.05 after 10 s means 0.005 per second, along x alone.
  EXPECT_NEAR(r->material().textureOffset.x, 0.05f, 1e-4f);
  EXPECT_EQ(r->material().textureOffset.y, 0.0f);
  // Frames keep running but game time stands still. A scroll driven by real time would reach 0.065
  // after these 3 s.
  world().SetTimeScale(0);
  Seconds(3);
  EXPECT_NEAR(r->material().textureOffset.x, 0.05f, 1e-4f);
  // The builder never sets rend, so the script must have found the renderer on its own object.
  EXPECT_EQ(chain->rend.get(), r);
}

TEST_F(LevelObjectsTest, AutoDisableHidesTheFullDelayAfterEachShowing) {
  // Showing the object again at 1 s restarts the 2 s delay, moving the hide from 2 s to 3 s. The
  // checks at 2.5 s and 3.1 s sit on either side of it.
  engine::Object& o = world().Build("Spark", [](engine::Object& obj) { obj.AddComponent<AutoDisable>().delay = 2; });
  Seconds(1);
  o.SetActive(false);
  o.SetActive(true);
  Seconds(1.5);  // 2.5 s after the first showing: the first hide was cancelled
  EXPECT_TRUE(o.activeSelf());
  Seconds(0.6);
  EXPECT_FALSE(o.activeSelf());
  // Shown again at 3.1 s, the object is due to hide at 5.1 s, between the checks at 5.0 s and 5.2
  // s. The delay therefore runs in full after a hide the script made itself.
  o.SetActive(true);
  Seconds(1.9);
  EXPECT_TRUE(o.activeSelf());
  Seconds(0.2);
  EXPECT_FALSE(o.activeSelf());
}

TEST_F(LevelObjectsTest, AutoDisablerGoesOnASolidContactNotInATrigger) {
  AddBox(world(), nullptr, "Ground", {0, -0.5f, 0}, {20, 1, 20}, {});
  AddBox(world(), nullptr, "Zone", {5, 2, 0}, {2, 2, 2}, {}, PieceCollider::Trigger);
  auto drop = [&](const std::string& name, glm::vec3 at) -> engine::Object& {
    return world().Build(name, [&](engine::Object& o) {
      o.node().SetLocalPosition(at);
      o.AddComponent<engine::Rigidbody>().mass = 5;
      o.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      o.AddComponent<AutoDisabler>();
    });
  };
  // The box's underside starts 2.75 above the ground, a fall of about 0.75 s under normal gravity.
  // It is still in the air at 0.3 s and has landed well before 1.3 s.
  drop("Debris", {0, 3, 0});
  engine::Object& held = drop("Held", {5, 2, 0});  // inside the trigger volume, held still
  // Without this the box would fall out of the zone onto the ground, and that solid contact would
  // remove it and spoil the trigger check.
  held.GetComponent<engine::Rigidbody>()->body()->SetKinematic(true);
  Seconds(0.3);
  EXPECT_NE(world().Find("Debris"), nullptr);
  Seconds(1.0);
  EXPECT_EQ(world().Find("Debris"), nullptr);
  EXPECT_NE(world().Find("Held"), nullptr);
}

TEST_F(LevelObjectsTest, ChangeMaterialPaintsFromItsSetsEachShowing) {
  ChangeMaterial* paint = nullptr;
  engine::MeshRenderer* r = nullptr;
  engine::Object& car = world().Build("Car", [&](engine::Object& o) {
    r = &o.AddComponent<engine::MeshRenderer>();
    paint = &o.AddComponent<ChangeMaterial>();
    paint->meshRenderer = r;
    // The sets are filled in while the object is being built, so the first showing already paints
    // from them. The one set holds two materials, and both must reach the renderer.
    paint->carMats = {MatsClass{{Coloured(0.25f), Coloured(0.5f)}}};
  });
  ASSERT_EQ(r->materials.size(), 2u);
  EXPECT_EQ(r->materials[1].baseColor.r, 0.5f);
  // Several sets: each showing draws one of them.
  paint->carMats = {MatsClass{{Coloured(0.1f)}}, MatsClass{{Coloured(0.2f)}}, MatsClass{{Coloured(0.3f)}}};
  std::vector<int> seen(3, 0);
  // Sixty showings over three sets average 20 each if the draw is even. Asking for more than 5
  // leaves wide room for chance but still catches a set that is hardly ever drawn.
  for (int i = 0; i < 60; ++i) {
    car.SetActive(false);
    car.SetActive(true);
    ASSERT_EQ(r->materials.size(), 1u);
    // Turns the red value back into a set index: 0.2 * 10 + 0.5 = 2.5, cut to 2, less 1 gives slot
    // 1. The added half guards against a float that lands just below a whole number.
    ++seen[static_cast<std::size_t>(r->materials[0].baseColor.r * 10.0f + 0.5f) - 1];
  }
  for (int n : seen) EXPECT_GT(n, 5);
  // An empty set is a content fault: the renderer keeps what it has.
  paint->carMats = {MatsClass{}};
  car.SetActive(false);
  car.SetActive(true);
  EXPECT_EQ(r->materials.size(), 1u);
}

TEST_F(LevelObjectsTest, GenerateObjsPreloadsHiddenCopiesUnderItsPlace) {
  engine::Object& at = world().CreateObject("Assets");
  at.node().SetPosition({3, 1, 7});
  auto make = [](const char* name) {
    // A template is a name plus a build function, so each copy gets its name from here and its
    // parts from the function.
    return engine::Template{name, [](engine::Object& o) { o.AddComponent<engine::MeshRenderer>(); }};
  };
  world().Build("Generator", [&](engine::Object& o) {
    auto& g = o.AddComponent<GenerateObjs>();
    g.objs = {make("Barrel"), make("Crate")};
    g.assetPos = &at;
  });
  // One frame is enough for the copies to be made, in the order of objs.
  Seconds(0.02);
  ASSERT_EQ(at.childCount(), 2u);
  EXPECT_EQ(at.child(0)->name, "Barrel");
  EXPECT_EQ(at.child(1)->name, "Crate");
  for (std::size_t i = 0; i < 2; ++i) {
    // The copies must be inactive yet already in place, at the holder's position with no offset.
    EXPECT_FALSE(at.child(i)->activeSelf());
    EXPECT_EQ(at.child(i)->node().position(), glm::vec3(3, 1, 7));
  }
  Seconds(0.5);
  EXPECT_EQ(at.childCount(), 2u) << "made once";
}

TEST_F(LevelObjectsTest, BlinkMeshesBlinksTheChosenRendererTwelveTimesThenStaysOn) {
  // The start id counts towards 12, so the expected blinks are 12 less the start: 0 gives 12 and 9
  // gives 3. A start already past the end, such as 15, still gives one blink.
  struct Case {
    bool meshRend;
    int startId;
    int blinks;
  };
  for (Case c : {Case{true, 0, 12}, Case{false, 0, 12}, Case{false, 9, 3}, Case{true, 15, 1}}) {
    engine::SkinnedMeshRenderer* skin = nullptr;
    engine::MeshRenderer* plain = nullptr;
    BlinkMeshes* blink = nullptr;
    engine::Object& o = world().Build("Blinker", [&](engine::Object& obj) {
      skin = &obj.AddComponent<engine::SkinnedMeshRenderer>();
      plain = &obj.AddComponent<engine::MeshRenderer>();
      blink = &obj.AddComponent<BlinkMeshes>();
      blink->meshRend = c.meshRend;
      blink->id = c.startId;
    });
    // The flag picks the skinned renderer when true and the plain one when false. The cast to the
    // shared base type lets one loop watch either, while the other renderer must never switch off.
    engine::MeshRenderer* blinking = c.meshRend ? static_cast<engine::MeshRenderer*>(skin) : plain;
    engine::MeshRenderer* still = c.meshRend ? plain : static_cast<engine::MeshRenderer*>(skin);
    int offs = 0;
    bool wasOn = true;
    for (int i = 0; i < 200; ++i) {  // 4 s in steps of 1/50 s
      world().Frame(0.02);
      // Counts changes from on to off, not frames spent off, so a dark spell lasting several
      // frames is one blink.
      if (wasOn && !blinking->enabled()) ++offs;
      wasOn = blinking->enabled();
      EXPECT_TRUE(still->enabled());
    }
    EXPECT_EQ(offs, c.blinks) << c.meshRend << " from " << c.startId;
    EXPECT_TRUE(blinking->enabled());
    // The old object is destroyed and a frame run before the next case builds another of the same
    // name.
    o.Destroy();
    Frames(1);
  }
}

TEST_F(LevelObjectsTest, WaterSlowsThePlayerAndIgnoresLooseObjects) {
  std::vector<std::string> lines;
  // The listener writes into the local vector by reference, so it has to be removed before the
  // test returns.
  int id = engine::log::AddListener([&](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
  world().Build("GameManager", [](engine::Object& o) { o.AddComponent<GameManager>(); });
  for (int i = 0; i < 2; ++i)  // two overlapping volumes, entered together
    world().Build("Water" + std::to_string(i), [](engine::Object& o) {
      o.node().SetLocalPosition({0, 0, 10});
      auto& c = o.AddComponent<engine::BoxCollider>();
      c.size = {10, 2, 10};
      c.isTrigger = true;
      o.AddComponent<WaterScript>();
    });
  auto body = [&](const char* name, const char* tag, float x) {
    // Bodies get a known low drag and no gravity, so they travel straight into the water and any
    // change in drag comes from it.
    engine::Object& o = world().Build(name, [&](engine::Object& obj) {
      obj.tag = tag;
      obj.node().SetLocalPosition({x, 0, 0});
      auto& rb = obj.AddComponent<engine::Rigidbody>();
      rb.drag = 0.05f;
      rb.useGravity = false;
      obj.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    });
    return o.GetComponent<engine::Rigidbody>()->body();
  };
  engine::PhysicsBody* player = body("Bike", "Player", 0);
  // The player's vehicle has its rules (health 3) and a controller the game knows it by.
  engine::Object& bike = *world().Find("Bike");
  world().Build("Rules", [&](engine::Object& o) {
    // The controller is disabled so that it cannot steer the body; it is here as the component
    // that activePlayer points to.
    o.AddComponent<BikeControl>().SetEnabled(false);
    o.AddComponent<PlayerGeneralScript>().health = 3;
  }, &bike);
  GameManager::instance->activePlayer = bike.Find("Rules")->GetComponent<BikeControl>();
  engine::PhysicsBody* log = body("Log", "Untagged", 2);
  player->SetLinearVelocity({0, 0, 10});
  log->SetLinearVelocity({0, 0, 10});
  // The water's near face is at z = 10 - 5 = 5 and the body's front at 0.25, so 4.75 at speed 10
  // takes about 0.48 s. The remaining time lets both volumes respond.
  Seconds(0.6);  // in the water since about 0.48 s
  engine::log::RemoveListener(id);
  EXPECT_FLOAT_EQ(player->Drag(), 2.0f);
  EXPECT_FLOAT_EQ(log->Drag(), 0.05f);
  // Each volume logs its own contact, yet health drops from 3 to 2 once: overlapping water must
  // not charge the player twice.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Player triggered"), 2);
  EXPECT_EQ(bike.Find("Rules")->GetComponent<PlayerGeneralScript>()->health, 2) << "handled once for both volumes";
}

TEST_F(LevelObjectsTest, FinishRecordShowsItsPartsForTheFinishSequence) {
  auto controller = std::make_shared<engine::AnimatorController>();
  // The parameter is declared on the controller so that the figure's animator has a "Victory"
  // value to set and read back.
  controller->AddInt("Victory");
  controller->AddState("Idle");
  engine::Object& finish = world().Build("Finish", [&](engine::Object& o) {
    auto& f = o.AddComponent<FinishObjScript>();
    engine::Object& particle = world().CreateObject("Particle", &o);
    engine::Object& party = world().CreateObject("Celebration", &o);
    engine::Object& figure = world().CreateObject("Figure", &o);
    engine::Object& gate = world().CreateObject("Gate", &o);
    auto& figureAnim = figure.AddComponent<engine::Animator>();
    figureAnim.controller = controller;
    auto& gateAnim = gate.AddComponent<engine::Animator>();
    // The gate's animator starts disabled, and the particle and celebration start hidden, so each
    // check at the end can pass only if its call had an effect.
    gateAnim.SetEnabled(false);
    f.particle = &particle;
    f.celebration = &party;
    f.player = &figureAnim;
    f.finishObjMat = &gateAnim;
    f.containers = {&gate.AddComponent<engine::MeshRenderer>()};
    f.mats = {Coloured(0.9f)};
    particle.SetActive(false);
    party.SetActive(false);
  });
  // The finish is reached through the FinishLink interface, not the script's own type, so the
  // calls below test that interface.
  auto* link = FindLink<FinishLink>(&finish);
  ASSERT_NE(link, nullptr);
  link->EnableFinishAnimation();
  link->ApplyFinishMaterials();
  link->ShowParticle();
  link->ShowCelebration();
  link->SetVictory(2);
  EXPECT_TRUE(finish.Find("Gate")->GetComponent<engine::Animator>()->enabled());
  EXPECT_EQ(finish.Find("Gate")->GetComponent<engine::MeshRenderer>()->material().baseColor.r, 0.9f);
  EXPECT_TRUE(finish.Find("Particle")->activeSelf());
  EXPECT_TRUE(finish.Find("Celebration")->activeSelf());
  EXPECT_EQ(finish.Find("Figure")->GetComponent<engine::Animator>()->GetInteger("Victory"), 2);
}

}  // namespace
