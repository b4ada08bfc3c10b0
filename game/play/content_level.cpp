#include "game/play/content_level.h"

#include <algorithm>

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
#include "game/world/ambiance_general_script.h"
#include "game/pieces/course_pieces.h"
#include "game/world/finish_obj_script.h"
#include "game/world/player_general_script.h"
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

class FlyBy : public engine::Component {
public:
  std::vector<glm::vec3> path, lookAt;
  float seconds = 5.0f;
  void OnEnable() override {
    t_ = 0;
    ended_ = false;
    Place(0);
  }
  void OnFrame() override {
    t_ += static_cast<float>(world().clock().deltaTime);
    Place(std::min(t_ / std::max(seconds, 0.01f), 1.0f));
    if (t_ >= seconds && !ended_) {
      ended_ = true;
      if (GameManager* gm = GameManager::instance.get()) gm->CutsceneCompleted();
    }
  }

private:
  static glm::vec3 Along(const std::vector<glm::vec3>& pts, float k) {
    if (pts.empty()) return glm::vec3(0);
    if (pts.size() == 1) return pts[0];
    float x = k * static_cast<float>(pts.size() - 1);
    std::size_t i = std::min(static_cast<std::size_t>(x), pts.size() - 2);
    float f = x - static_cast<float>(i);
    return pts[i] + (pts[i + 1] - pts[i]) * f;
  }
  void Place(float k) {
    if (path.empty()) return;
    glm::vec3 at = Along(path, k);
    glm::vec3 target = lookAt.empty() ? at + glm::vec3(0, 0, 1) : Along(lookAt, lookAt.size() == 1 ? 0.0f : k);
    node().SetPosition(at);
    if (glm::length(target - at) > 1e-4f) node().SetRotation(engine::LookRotation(target - at));
  }
  float t_ = 0;
  bool ended_ = false;
};

engine::Material MaterialNamed(engine::World& w, const content::LevelData& level, const std::string& name) {
  auto it = level.materials.find(name);
  if (it == level.materials.end()) {
    engine::log::Warning("level " + level.file + ": no material named '" + name + "'");
    return MaterialFor(w, PieceLook{});
  }
  const content::MaterialData& d = it->second;
  engine::Material mat = MaterialFor(w, PieceLook{d.color, d.texture, d.tiling, d.unlit});
  mat.alphaBlend = d.transparent;
  return mat;
}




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
  // "ShowTrack NAME": the moving track piece NAME appears.
  const std::string prefix = "ShowTrack ";
  for (const std::string& action : a.startAction) {
    if (action.rfind(prefix, 0) != 0) continue;
    engine::WeakRef<engine::Object> track(content.Piece(action.substr(prefix.size())));
    s.startAction.AddListener([track] {
      if (track) track->SetActive(true);
    });
  }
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
    if (auto* player = cut->GetComponent<content::CutscenePlayer>()) {
      engine::World* w = &root.world();
      player->onEnd.AddListener([w] {
        if (GameManager* gm = GameManager::instance.in(*w)) gm->CutsceneCompleted();
      });
      player->onFade.AddListener([w] {
        if (GameManager* gm = GameManager::instance.in(*w))
          if (gm->ui.cutsceneFade) gm->ui.cutsceneFade->object().SetActive(true);
      });
    }
  }
  if (engine::Object* triggers = root.Find("Triggers"))
    for (std::size_t i = 0; i < level.triggers.size() && i < triggers->childCount(); ++i)
      if (level.triggers[i].ambiance)
        if (auto* record = triggers->child(i)->GetComponent<AmbianceGeneralScript>())
          LinkVolumeRecord(*record, *level.triggers[i].ambiance, content);
  if (content.finishPos) HandFinishParts(*content.finishPos);
}

}  // namespace

void HandFinishParts(engine::Object& finishPos) {
  GameManager* gm = GameManager::instance.in(finishPos.world());
  auto* record = gm && gm->finishObj ? gm->finishObj->GetComponent<FinishObjScript>() : nullptr;
  if (!record) return;
  std::vector<engine::MeshRenderer*> parts;
  finishPos.GetComponentsInChildren(parts, true);
  record->containers.clear();
  for (engine::MeshRenderer* r : parts) record->containers.push_back(r);
}

engine::Object& AddFlyBy(engine::World& world, engine::Object& parent, std::vector<glm::vec3> path,
                         std::vector<glm::vec3> lookAt, float seconds) {
  engine::Object& cut = world.Build("Cutscene", [&](engine::Object& o) {
    o.AddComponent<engine::CameraComponent>().fieldOfView = 55.0f;
    auto& fly = o.AddComponent<FlyBy>();
    fly.path = std::move(path);
    fly.lookAt = std::move(lookAt);
    fly.seconds = seconds;
  }, &parent);
  cut.SetActive(false);
  return cut;
}

engine::Template GameplayLevel(const content::LevelData& level) {
  content::LevelHooks hooks;
  hooks.root = AddLevelRecord;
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
    AddPlayerRules(root, data.health, data.immortal);
  });
}

}  // namespace game
