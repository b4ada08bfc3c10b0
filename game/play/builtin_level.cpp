/*
 * Builds the gameplay course and its bike in code, as templates whose build functions run when a
 * world makes an object from them. The level function lays out solid ground in two slabs with a
 * water pit between, adds scenery without colliders, and marks the finish, checkpoint, water and
 * falls with tagged trigger boxes. It records the switched-off fly-by in LevelStat, through which
 * GameManager turns it on; the fly-by then calls GameManager::CutsceneCompleted, which spawns the
 * bike. The vehicle function extends the standard bike with a hidden nitro flame and the player
 * rules.
 */
#include "game/play/builtin_level.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/play/content_level.h"
#include "game/play/game_manager.h"
#include "game/play/level_stat.h"
#include "game/world/player_general_script.h"
#include "game/world/water_script.h"
#include "game/vehicle/bike_template.h"
#include "game/world/player_general_script.h"
#include "game/pieces/course_pieces.h"

namespace game {

namespace m = engine::math;

namespace {

// The opening fly-by: a camera sweeps from the finish back to the start over six
// seconds, then hands over to the controller as a cutscene's end event would.
class FlyBy : public engine::Component {
public:
  float length = 6.0f;  // seconds of game time
  void OnEnable() override { t_ = 0; }
  void OnFrame() override {
    t_ += static_cast<float>(world().clock().deltaTime);
    // The clamp holds the camera at its end point when the last frame oversteps: t_ = 6.02 still
    // gives k = 1.
    float k = std::min(t_ / length, 1.0f);
    glm::vec3 from{14.0f, 9.0f, kBuiltInFinishZ + 10.0f}, to{6.0f, 3.5f, -8.0f};
    glm::vec3 at = from + (to - from) * k;
    node().SetPosition(at);
    // The aim point runs down the track from z 170 to z 10 while the camera goes from z 180 to z
    // -8. The camera therefore starts looking back from beyond the finish and ends looking forward
    // from behind the start. The two pass each other near k = 0.36, but the camera is still well
    // to the side and above, so the view direction never becomes zero.
    node().SetRotation(engine::LookRotation(glm::vec3(0, 1, 10.0f + (kBuiltInFinishZ - 10.0f) * (1 - k)) - at));
    // CutsceneCompleted spawns a bike, so it must run once. OnEnable restarts the time but leaves
    // ended_ set.
    if (t_ >= length && !ended_) {
      ended_ = true;
      if (GameManager* gm = GameManager::instance.get()) gm->CutsceneCompleted();
    }
  }

private:
  float t_ = 0;
  bool ended_ = false;
};

const PieceLook kGrass{{0.5f, 0.72f, 0.42f, 1}, "checker", {12, 24}};
const PieceLook kRoad{{1, 1, 1, 1}, "asphalt", {2, 30}};
const PieceLook kRamp{{0.92f, 0.92f, 0.97f, 1}, "stripes", {3, 1}};
const PieceLook kChevron{{1.0f, 0.78f, 0.1f, 1}, "", {1, 1}, true};

}  // namespace

// Adds a collider but no mesh, so the volume is not drawn. The position is local: under the finish
// place, z 0 means the finish line.
engine::Object& AddTriggerBox(engine::World& world, engine::Object* parent, const std::string& name,
                              glm::vec3 position, glm::vec3 size, const std::string& tag) {
  return world.Build(name, [&](engine::Object& o) {
    o.tag = tag;
    o.node().SetLocalPosition(position);
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.size = size;
    c.isTrigger = true;
  }, parent);
}

engine::Template BuiltInLevel() {
  return {"Level1", [](engine::Object& root) {
            engine::World& w = root.world();
            auto& stat = root.AddComponent<LevelStat>();
            // This and the stunt group must stay the first two objects created under the root,
            // because they are known by child index.
            engine::Object& finishPos = w.CreateObject("FinishPos", &root);  // child 0
            finishPos.node().SetPosition({0, 0, kBuiltInFinishZ});
            // The finish line and its arch.
            AddTriggerBox(w, &finishPos, "FinishLine", {0, 2, 0}, {20, 6, 1}, "Finish");
            for (float x : {-5.0f, 5.0f})
              AddBox(w, &finishPos, x < 0 ? "PillarL" : "PillarR", {x, 2.5f, 0}, {0.6f, 5, 0.6f},
                     {{0.15f, 0.15f, 0.18f, 1}}, PieceCollider::None);
            AddBox(w, &finishPos, "Banner", {0, 5.2f, 0}, {10.6f, 1.0f, 0.3f}, {{1, 1, 1, 1}, "checker", {8, 1}},
                   PieceCollider::None);
            engine::Object& stunts = w.CreateObject("Stunts", &root);  // child 1
            // The ground, cut by the water pit; the road down its middle.
            float aLen = kBuiltInPitStart + 20.0f, bLen = 220.0f - kBuiltInPitEnd;
            // The first slab is 96 + 20 = 116 long and centred at z 38, so it covers z -20 to 96;
            // the second covers 106 to 220. Centring a box 1 high at y -0.5 puts the riding
            // surface at y 0.
            AddBox(w, &root, "GroundA", {0, -0.5f, -20.0f + aLen / 2}, {60, 1, aLen}, kGrass);
            AddBox(w, &root, "GroundB", {0, -0.5f, kBuiltInPitEnd + bLen / 2}, {60, 1, bLen}, kGrass);
            // The road is a thin skin whose top lies 0.01 above the ground, which keeps the two
            // surfaces from coinciding. It has no collider, so the bike rides on the slab below.
            AddBox(w, &root, "RoadA", {0, 0.005f, -20.0f + aLen / 2}, {8, 0.01f, aLen}, kRoad, PieceCollider::None);
            AddBox(w, &root, "RoadB", {0, 0.005f, kBuiltInPitEnd + bLen / 2}, {8, 0.01f, bLen}, kRoad,
                   PieceCollider::None);
            // A kicker, then the ramp that clears the pit at speed.
            AddRamp(w, &root, "Kicker", {0, 0, 32}, 6, 8, 1.0f, kRamp);
            AddRamp(w, &root, "GapRamp", {0, 0, kBuiltInPitStart - 8.0f}, 8, 10, 2.0f, kRamp);
            // The chevrons lie at z 20, 22 and 24, and at 74, 76 and 78 for the gap ramp. Their
            // undersides are at y 0.01, exactly on top of the road.
            for (int i = 0; i < 3; ++i) {
              AddBox(w, &stunts, "Chevron" + std::to_string(i), {0, 0.02f, 20.0f + 2.0f * static_cast<float>(i)},
                     {2.4f, 0.02f, 0.5f}, kChevron, PieceCollider::None, m::Euler(0, 45, 0));
              AddBox(w, &stunts, "GapChevron" + std::to_string(i),
                     {0, 0.02f, kBuiltInPitStart - 22.0f + 2.0f * static_cast<float>(i)}, {2.4f, 0.02f, 0.5f},
                     kChevron, PieceCollider::None, m::Euler(0, 45, 0));
            }
            // The water pit: a floor, the water surface and the volume that counts a fall.
            float pitLen = kBuiltInPitEnd - kBuiltInPitStart, pitZ = (kBuiltInPitStart + kBuiltInPitEnd) / 2;
            // The pit is 10 long and centred at z 101. The floor's top is at y -4 and the water
            // surface near -1.5.
            AddBox(w, &root, "PitFloor", {0, -4.5f, pitZ}, {60, 1, pitLen}, {{0.35f, 0.3f, 0.25f, 1}});
            AddBox(w, &root, "Water", {0, -1.5f, pitZ}, {60, 0.05f, pitLen}, {{0.15f, 0.45f, 0.85f, 1}, "", {1, 1}, true},
                   PieceCollider::None);
            // Reaches from y -4 to -1, so it fills the pit from its floor to about half a metre
            // above the water surface.
            engine::Object& water = AddTriggerBox(w, &root, "WaterVolume", {0, -2.5f, pitZ}, {60, 3, pitLen}, "Water");
            water.AddComponent<WaterScript>();
            // Lies at y -16 to -12, below the pit floor and far wider than the ground, to meet a
            // bike that drops off the sides or the ends.
            AddTriggerBox(w, &root, "OffCourse", {0, -14, 100}, {400, 4, 600}, "Fall");
            // The checkpoint before the pit: its node is where a fallen bike is put back.
            engine::Object& cp = AddTriggerBox(w, &root, "CheckPoint1", kBuiltInCheckPoint, {20, 5, 1}, "CheckPoint");
            for (float x : {-4.5f, 4.5f})
              AddCylinder(w, &root, x < 0 ? "CheckPostL" : "CheckPostR", {x, 1.5f, kBuiltInCheckPoint.z}, 0.15f, 3,
                          {{0.2f, 0.6f, 1.0f, 1}}, PieceCollider::None);
            AddBox(w, &root, "CheckBanner", {0, 3.1f, kBuiltInCheckPoint.z}, {9.3f, 0.5f, 0.15f},
                   {{0.2f, 0.6f, 1.0f, 1}, "stripes", {6, 1}}, PieceCollider::None);
            (void)cp;
            for (int i = 0; i < 14; ++i) {
              float z = -5.0f + 15.0f * static_cast<float>(i);
              // Leaves out posts that would hang over the pit. With a spacing of 15 from z -5,
              // only i = 7 (z 100) falls between 94 and 108.
              if (z > kBuiltInPitStart - 2 && z < kBuiltInPitEnd + 2) continue;
              AddCylinder(w, &root, "PostL" + std::to_string(i), {-5, 0.6f, z}, 0.12f, 1.2f, {{1, 1, 1, 1}});
              AddCylinder(w, &root, "PostR" + std::to_string(i), {5, 0.6f, z}, 0.12f, 1.2f, {{1, 1, 1, 1}});
            }
            AddBox(w, &root, "EndWall", {0, 1.5f, 215}, {30, 3, 1}, {{0.75f, 0.2f, 0.2f, 1}, "stripes", {5, 1}});
            engine::Object& cut = w.Build("Cutscene", [](engine::Object& o) {
              o.AddComponent<engine::CameraComponent>().fieldOfView = 55.0f;
              o.AddComponent<FlyBy>();
            }, &root);
            // Kept off until GameManager shows it through initialCutscene; switching it on is what
            // starts the sweep.
            cut.SetActive(false);
            stat.initialCutscene = &cut;
            // Collects the mesh renderers under the finish place, so it has to come after the
            // pillars and the banner are made.
            HandFinishParts(finishPos);
          }};
}

engine::Template BuiltInVehicle(int health) {
  engine::Template bike = BikeTemplate();
  return {"Bike", [bike, health](engine::Object& root) {
            // The bike template is captured by value because this function runs after
            // BuiltInVehicle has returned. The bike's own parts are built first and the player
            // rules are added last, when the flame exists too.
            bike.build(root);
            engine::World& w = root.world();
            engine::Object& flame = w.CreateObject("NitroFlame", &root);
            flame.node().SetLocalPosition({0, -0.1f, -0.95f});
            AddCapsule(w, &flame, "Flame", {0, 0, 0}, 0.09f, 0.5f, {{0.3f, 0.7f, 1.0f, 1}, "", {1, 1}, true});
            // Turning the parent carries the capsule with it and lays its local y axis along the
            // length of the bike.
            flame.node().SetLocalRotation(m::Euler(90, 0, 0));
            flame.SetActive(false);
            AddPlayerRules(root, health);
          }};
}

}  // namespace game
