#include "game/play/content_level.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/path/path_components.h"
#include "engine/render/camera.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/cutscene_player.h"
#include "game/content/level_builder.h"
#include "game/content/vehicle_builder.h"
#include "game/play/game_manager.h"
#include "game/play/level_stat.h"
#include "engine/ui/ui_image.h"
#include "engine/anim/timeline.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_switch.h"
#include "game/world/ambiance_general_script.h"
#include "game/pieces/course_pieces.h"
#include "game/world/cam_rotate.h"
#include "game/world/camera_animation.h"
#include "game/world/look_at_player.h"
#include "game/world/timeline_manager.h"
#include "game/world/finish_obj_script.h"
#include "game/vehicle/performing_stunt.h"
#include "game/world/player_general_script.h"
#include "game/world/total_distance.h"
#include "game/world/water_script.h"

namespace game {

namespace m = engine::math;

namespace {

// The opening fly-by hands over to the driving interface: once the cutscene has played
// and gone (its end or the skip button) and the bike stands at the start, the controls
// and the HUD come up, as the countdown brings them up on levels without one.
class CutsceneHandsOver : public engine::Component {
public:
  engine::WeakRef<engine::Object> cutscene;
  void OnFrame() override {
    engine::Object* cut = cutscene.get();
    if (!cut) return;
    if (cut->activeSelf()) {
      seen_ = true;
      return;
    }
    GameManager* gm = GameManager::instance.in(world());
    if (!seen_ || !gm || !gm->activePlayer || gm->gameOver) return;
    gm->ActiveBikeControls(true);
    if (engine::Object* hud = gm->ui.game_Ui.get()) hud->SetActive(true);
    SetEnabled(false);  // once
  }

private:
  bool seen_ = false;
};

// An unknown name logs a warning and falls back to the default look, so a misspelt material
// doesn't stop the level from building.
engine::Material MaterialNamed(engine::World& w, const content::LevelData& level, const std::string& name) {
  auto it = level.materials.find(name);
  if (it == level.materials.end()) {
    engine::log::Warning("level " + level.file + ": no material named '" + name + "'");
    return MaterialFor(w, PieceLook{});
  }
  const content::MaterialData& d = it->second;
  engine::Material mat = MaterialFor(w, PieceLook{d.color, d.texture, d.tiling, d.unlit});
  // Set separately because the PieceLook built above carries no transparency.
  mat.alphaBlend = d.transparent;
  return mat;
}




// Runs while the level is still being built, so it copies only plain values and materials, which
// come from the level data alone. Names of pieces and paths are left to LinkVolumeRecord. A volume
// without an ambiance record gets no script.
void AddVolumeRecord(engine::Object& volume, const content::LevelData& level, const content::VolumeData& v) {
  if (!v.ambiance) return;
  const content::AmbianceData& a = *v.ambiance;
  engine::World& w = volume.world();
  auto& s = volume.AddComponent<AmbianceGeneralScript>();
  s.booster = a.booster;
  s.boostNDrag = a.boostNDrag;
  s.checkPoint = a.checkPoint;
  s.addForce = a.addForce;
  s.sparkParticles = a.sparkParticles;
  s.calculateDistance = a.calculateDistance;
  s.camAngle = a.camAngle;
  s.fixDrag = a.fixDrag;
  s.handleDrag = a.handleDrag;
  s.normalizeDrag = a.normalizeDrag;
  s.dragNnormal = a.dragNnormal;
  s.switchCam = a.switchCam;
  s.activateTrack = a.activateTrack;
  s.changeShader = a.changeShader;
  s.forceStunt = a.forceStunt;
  s.targetDragNnormal = a.targetDragNnormal;
  s.handleSteer = a.handleSteer;
  s.normalShader = a.normalShader;
  s.temp = a.temp;
  s.splinePath = a.splinePath;
  s.force = a.force;
  s.dragDuration = a.dragDuration;
  s.angle = a.angle;
  s.targetDrag = a.targetDrag;
  s.endPointDistance = a.endPointDistance;
  for (const std::string& n : a.transparentMat) s.transparentMat.push_back(MaterialNamed(w, level, n));
  for (const std::string& n : a.normalMat) s.normalMat.push_back(MaterialNamed(w, level, n));
}

// A level camera takes the view: the ones that follow the vehicle get the vehicle the
// follow camera has now (a piece target was set when the level was built).
void ShowLevelCamera(engine::Object* cam) {
  if (!cam) return;
  GameManager* gm = GameManager::instance.in(cam->world());
  engine::Object* bike = gm ? gm->playerObject() : nullptr;
  if (auto* look = cam->GetComponent<LookAtPlayer>(); look && !look->target) look->target = bike;
  if (auto* drift = cam->GetComponent<CameraAnimation>(); drift && !drift->lookatTarget) drift->lookatTarget = bike;
  if (auto* orbit = cam->GetComponent<CamRotate>(); orbit && gm && gm->playerBikeData.bikeCamera)
    orbit->bikeCamera = gm->playerBikeData.bikeCamera->GetComponent<BikeCamera>();
  if (cam->activeSelf()) cam->SetActive(false);  // called again: the full time again
  cam->SetActive(true);
}

// What a volume's record names in the rest of the level (pieces, paths, moving pieces),
// once the whole level exists.
void LinkVolumeRecord(AmbianceGeneralScript& s, const content::AmbianceData& a, content::LevelContent& content) {
  for (const std::string& n : a.objToChangeShader)
    if (engine::Object* piece = content.Piece(n)) s.objToChangeShader.push_back(piece);
  if (!a.splineComputer.empty()) {
    if (auto it = content.paths.find(a.splineComputer); it != content.paths.end()) s.splineComputer = it->second;
    else if (content.mainPath && content.data.path && content.data.path->name == a.splineComputer)
      s.splineComputer = content.mainPath;
  }
  // "ShowTrack NAME": the moving track piece NAME appears. "ShowGenerated NAME": the
  // generator's hidden copies appear. "ShowCamera NAME": the scene camera takes the view
  // (it hides itself again after its seconds).
  for (const std::string& action : a.startAction) {
    if (auto piece = content::StartActionName(action, "ShowTrack")) {
      engine::WeakRef<engine::Object> track(content.Piece(*piece));
      s.startAction.AddListener([track] {
        if (track) track->SetActive(true);
      });
    } else if (auto generator = content::StartActionName(action, "ShowGenerated")) {
      auto it = content.generators.find(*generator);
      if (it == content.generators.end()) continue;
      engine::WeakRef<engine::Object> gen(it->second);
      s.startAction.AddListener([gen] {
        if (!gen) return;
        for (std::size_t i = 0; i < gen->childCount(); ++i) gen->child(i)->SetActive(true);
      });
    } else if (auto camera = content::StartActionName(action, "ShowCamera")) {
      auto it = content.cameras.find(*camera);
      if (it == content.cameras.end()) continue;
      engine::WeakRef<engine::Object> cam(it->second);
      s.startAction.AddListener([cam] { ShowLevelCamera(cam.get()); });
    }
  }
}

// The opening cutscene runs on a timeline: its "Fade" events are the timeline's
// "PlayEvent" markers, its end ("End", or the end of the camera path) the timeline's end;
// TimelineManager takes both to the gameplay controller. The scene's bindings on the
// end: the ride's music is drawn, the fade lifts and the follow camera's view eases open.
void AddCutsceneTimeline(engine::Object& cut, const content::CutsceneData& data) {
  auto& timeline = cut.AddComponent<engine::Timeline>();
  timeline.duration = data.duration;
  for (const content::CutsceneEventData& e : data.events) {
    if (e.name == "End") timeline.duration = std::min(timeline.duration, std::max(e.time, 0.01f));
    if (e.name == "Fade") timeline.markers.push_back({e.time, "PlayEvent"});
  }
  auto& manager = cut.AddComponent<TimelineManager>();
  manager.BindTo(timeline);
  engine::World* w = &cut.world();
  timeline.onEnd.AddListener([w] {
    GameManager* gm = GameManager::instance.in(*w);
    if (!gm) return;
    gm->PlayBgSong(true);
    gm->StartRoutine(gm->DoFadeIn(0.8f));
    gm->StartRoutine(gm->CamFieldOfView(1.0f, 60.0f));
  });
}

void AddLevelRecord(engine::Object& root, content::LevelContent& content) {
  const content::LevelData& level = content.data;
  auto& stat = root.AddComponent<LevelStat>();
  stat.finishObjPos = content.finishPos;
  stat.stunts = content.stuntGroup;
  stat.splineComputer = content.mainPath;
  for (engine::Object* track : content.animatedTracks) stat.animatedTracks.push_back(track);
  if (engine::Object* cut = content.cutscene) {
    stat.initialCutscene = cut;
    root.AddComponent<CutsceneHandsOver>().cutscene = cut;
    if (level.cutscene) AddCutsceneTimeline(*cut, *level.cutscene);
  }
  if (engine::Object* triggers = root.Find("Triggers"))
    for (std::size_t i = 0; i < level.triggers.size() && i < triggers->childCount(); ++i)
      if (level.triggers[i].ambiance)
        if (auto* record = triggers->child(i)->GetComponent<AmbianceGeneralScript>())
          LinkVolumeRecord(*record, *level.triggers[i].ambiance, content);
  if (content.finishPos) HandFinishParts(*content.finishPos);
}

}  // namespace

// Gives the finish object's script the meshes under finishPos. Without a GameManager in this
// world, a finish object or its FinishObjScript, it does nothing, so those must be in place before
// the level is built.
void HandFinishParts(engine::Object& finishPos) {
  GameManager* gm = GameManager::instance.in(finishPos.world());
  auto* record = gm && gm->finishObj ? gm->finishObj->GetComponent<FinishObjScript>() : nullptr;
  if (!record) return;
  std::vector<engine::MeshRenderer*> parts;
  finishPos.GetComponentsInChildren(parts, true);
  // Replaces the list instead of adding to it, so parts from an earlier level don't linger.
  record->containers.clear();
  for (engine::MeshRenderer* r : parts) record->containers.push_back(r);
}

engine::Template GameplayLevel(const content::LevelData& level) {
  content::LevelHooks hooks;
  hooks.root = AddLevelRecord;
  // The level data is captured by value because the hook runs when the template is built, when the
  // caller's reference may no longer be valid.
  hooks.volume = [level](engine::Object& volume, const content::VolumeData& v) { AddVolumeRecord(volume, level, v); };
  hooks.water = [](engine::Object& water, const content::WaterData&) { water.AddComponent<WaterScript>(); };
  return content::LevelTemplate(level, hooks);
}

engine::Template GameplayVehicle(const content::VehicleData& vehicle) {
  return content::VehicleTemplate(vehicle, [](engine::Object& root, const content::VehicleData& data) {
    engine::World& w = root.world();
    if (!root.Find("NitroFlame")) {
      engine::Object& flame = w.CreateObject("NitroFlame", &root);
      flame.node().SetLocalPosition({0, -0.1f, -0.95f});
      flame.node().SetLocalRotation(m::Euler(90, 0, 0));
      AddCapsule(w, &flame, "Flame", {0, 0, 0}, 0.09f, 0.5f, {{0.3f, 0.7f, 1.0f, 1}, "", {1, 1}, true});
      flame.SetActive(false);
    }
    if (!root.Find("Sparkle")) {
      // The sparkle effect the `sparkParticles` volumes show: sparks off both tyres.
      engine::Object& sparkle = w.CreateObject("Sparkle", &root);
      const glm::vec3 wheels[] = {data.wheelBack, data.wheelFront};
      int n = 0;
      for (const glm::vec3& at : wheels)
        for (int i = 0; i < 6; ++i) {
          const float a = static_cast<float>(i) * 1.05f;
          AddBox(w, &sparkle, "Spark" + std::to_string(n++),
                 at + glm::vec3(0.25f * std::cos(a), -data.wheelRadius * 0.6f + 0.12f * std::sin(a * 2.0f),
                                -0.3f - 0.15f * static_cast<float>(i % 3)),
                 {0.07f, 0.07f, 0.07f}, {{1.0f, 0.85f, 0.3f, 1}, "", {1, 1}, true}, PieceCollider::None,
                 m::Euler(45, 30.0f * static_cast<float>(i), 45));
        }
      sparkle.SetActive(false);
    }
    {
      // A rear lamp kept turned away from the rider's seat, over the back wheel.
      engine::Object& aim = w.CreateObject("RearLampAim", &root);
      aim.node().SetLocalPosition(data.riderSeat);
      engine::Object& lamp = AddBox(w, &root, "RearLamp",
                                    {0, data.wheelBack.y + data.wheelRadius + 0.18f, data.wheelBack.z - 0.05f},
                                    {0.12f, 0.06f, 0.05f}, {{1.0f, 0.15f, 0.1f, 1}, "", {1, 1}, true},
                                    PieceCollider::None);
      auto& look = lamp.AddComponent<RearLookAt>();
      look.target = &aim;
      look.position = {0, -0.1f, 0};
    }
    // Diagnostics on the ride: whole turns about the vertical axis (shown on the level-
    // complete panel) and the distance ridden with the path fraction, both logged.
    root.AddComponent<CountRotation>();
    root.AddComponent<TotalDistanceTravelled>().splineProjector = root.GetComponent<engine::SplineProjector>();
    AddPlayerRules(root, data.health, data.immortal);
  });
}

}  // namespace game
