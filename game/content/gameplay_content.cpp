/*
 * Turns parsed level and vehicle data into templates that carry the gameplay components as well as
 * the built geometry. The builders do the construction and call back into the hooks given here,
 * which attach water, trigger settings, level records and player rules to the finished objects.
 * The two list functions at the end apply this to a whole content set.
 */
#include "game/content/gameplay_content.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/cutscene_player.h"
#include "game/content/level_builder.h"
#include "game/content/vehicle_builder.h"
#include "game/play/game_manager.h"
#include "game/play/level_stat.h"
#include "game/world/ambiance_general_script.h"
#include "game/world/course_pieces.h"
#include "game/world/player_general_script.h"
#include "game/world/water_script.h"

namespace game::content {

namespace {

// An unknown name yields the material of a default look instead of an error. Transparency is not
// part of the look, so it is set on the returned material afterwards.
engine::Material MaterialNamed(engine::World& world, const LevelData& level, const std::string& name) {
  auto it = level.materials.find(name);
  if (it == level.materials.end()) return MaterialFor(world, PieceLook{});
  const MaterialData& d = it->second;
  engine::Material m = MaterialFor(world, PieceLook{d.color, d.texture, d.tiling, d.unlit});
  m.alphaBlend = d.transparent;
  return m;
}

// Copies the plain values, then resolves names into objects, materials and paths. The level's
// pieces and paths must therefore already be in the content when this runs.
void AddSettingsRecord(engine::Object& volume, const AmbianceData& a, const LevelContent& content) {
  engine::World& world = volume.world();
  auto& r = volume.AddComponent<AmbianceGeneralScript>();
  r.booster = a.booster;
  r.boostNDrag = a.boostNDrag;
  r.checkPoint = a.checkPoint;
  r.addForce = a.addForce;
  r.sparkParticles = a.sparkParticles;
  r.calculateDistance = a.calculateDistance;
  r.camAngle = a.camAngle;
  r.fixDrag = a.fixDrag;
  r.handleDrag = a.handleDrag;
  r.normalizeDrag = a.normalizeDrag;
  r.dragNnormal = a.dragNnormal;
  r.switchCam = a.switchCam;
  r.activateTrack = a.activateTrack;
  r.changeShader = a.changeShader;
  r.forceStunt = a.forceStunt;
  r.targetDragNnormal = a.targetDragNnormal;
  r.handleSteer = a.handleSteer;
  r.normalShader = a.normalShader;
  r.temp = a.temp;
  r.splinePath = a.splinePath;
  r.force = a.force;
  r.dragDuration = a.dragDuration;
  r.angle = a.angle;
  r.targetDrag = a.targetDrag;
  r.endPointDistance = a.endPointDistance;
  // Names without a matching piece are skipped, so this list can be shorter than the one in the
  // data.
  for (const std::string& name : a.objToChangeShader)
    if (engine::Object* piece = content.Piece(name)) r.objToChangeShader.emplace_back(piece);
  for (const std::string& name : a.transparentMat) r.transparentMat.push_back(MaterialNamed(world, content.data, name));
  for (const std::string& name : a.normalMat) r.normalMat.push_back(MaterialNamed(world, content.data, name));
  if (!a.splineComputer.empty()) {
    // An unknown path name leaves the record's path at its default.
    auto it = content.paths.find(a.splineComputer);
    if (it != content.paths.end()) r.splineComputer = it->second;
  }
  // "ShowTrack NAME": the moving piece appears and its tweens play.
  for (const std::string& action : a.startAction) {
    // The prefix is 10 characters long with its space, so "ShowTrack Lift" gives the piece name
    // "Lift". Actions with another prefix add no listener.
    if (action.rfind("ShowTrack ", 0) != 0) continue;
    // The listener holds a weak reference, so it does nothing if the name matched no piece or the
    // piece is gone by the time the action fires.
    engine::WeakRef<engine::Object> piece = content.Piece(action.substr(10));
    r.startAction.AddListener([piece] {
      if (piece) piece->SetActive(true);
    });
  }
}

}  // namespace

engine::Template GameplayLevel(const LevelData& level) {
  LevelHooks hooks;
  hooks.water = [](engine::Object& water, const WaterData&) { water.AddComponent<WaterScript>(); };
  hooks.root = [](engine::Object& root, LevelContent& content) {
    // The scene's own finish object stands at the finish place: the level's line and
    // gate are for scenes without one.
    for (engine::Node* child : content.finishPos->node().children()) child->object().SetActive(false);
    // Volumes and triggers are paired by index: volume 2 gets the settings of trigger 2. Both
    // lists must keep the same order, and a trigger without ambiance data gets no record.
    for (std::size_t i = 0; i < content.volumes.size() && i < content.data.triggers.size(); ++i)
      if (content.data.triggers[i].ambiance) AddSettingsRecord(*content.volumes[i], *content.data.triggers[i].ambiance, content);
    if (content.cutscene) {
      engine::World* world = &root.world();
      content.cutscene->GetComponent<CutscenePlayer>()->onEnd.AddListener([world] {
        // The manager is looked up when the cutscene ends, not when the level is built, so it need
        // not exist yet at build time; without one the event has no effect.
        if (GameManager* gm = GameManager::instance.in(*world)) gm->CutsceneCompleted();
      });
    }
    auto& stat = root.AddComponent<LevelStat>();
    stat.initialCutscene = content.cutscene;
    stat.finishObjPos = content.finishPos;
    stat.stunts = content.stuntGroup;
    for (engine::Object* track : content.animatedTracks) stat.animatedTracks.emplace_back(track);
    stat.splineComputer = content.mainPath;
  };
  return LevelTemplate(level, hooks);
}

engine::Template GameplayVehicle(const VehicleData& vehicle) {
  return VehicleTemplate(vehicle, [](engine::Object& root, const VehicleData& v) {
    engine::World& w = root.world();
    engine::Object& flame = w.CreateObject("NitroFlame", &root);
    // Sits 0.2 behind the back wheel: with the wheel at z = -0.7 the flame is at -0.9.
    flame.node().localPosition = {0, -0.1f, v.wheelBack.z - 0.2f};
    AddCapsule(w, &flame, "Flame", {0, 0, 0}, 0.09f, 0.5f, {{0.3f, 0.7f, 1.0f, 1}, "", {1, 1}, true});
    // The capsule stands along y, so a quarter turn about x lays it along the vehicle's z axis. It
    // is a child of the flame object and turns with it.
    flame.node().localRotation = engine::math::Euler(90, 0, 0);
    // Starts hidden; the flame shows once something activates the object.
    flame.SetActive(false);
    AddPlayerRules(root, v.health, v.immortal);
  });
}

std::vector<engine::Template> GameplayLevels(const ContentSet& content) {
  std::vector<engine::Template> out;
  for (const LevelData& l : content.levels) out.push_back(GameplayLevel(l));
  return out;
}

std::vector<engine::Template> GameplayVehicles(const ContentSet& content) {
  std::vector<engine::Template> out;
  // Stands in for empty places. With places 0 and 2 filled and 1 empty, the result holds vehicles
  // 0, 0 and 2, so a place's index still finds its template.
  const VehicleData* first = content.vehicles[0] ? &*content.vehicles[0] : nullptr;
  for (const auto& v : content.vehicles) {
    if (v) out.push_back(GameplayVehicle(*v));
    else if (first) out.push_back(GameplayVehicle(*first));
  }
  return out;
}

}  // namespace game::content
