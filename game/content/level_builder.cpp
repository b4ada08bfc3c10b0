#include "game/content/level_builder.h"

#include <cstdio>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture_scroll.h"
#include "engine/render/image.h"

#include <nlohmann/json.hpp>
#include "engine/path/path_components.h"
#include "engine/tween/tween.h"
#include "engine/render/camera_component.h"
#include "game/content/course_geometry.h"
#include "game/content/cutscene_player.h"
#include "game/pieces/course_pieces.h"

namespace game::content {

namespace {
namespace m = engine::math;

PieceLook LookOf(const LevelData& level, const std::string& material, glm::vec4 fallback = {0.8f, 0.8f, 0.8f, 1}) {
  auto it = level.materials.find(material);
  if (it == level.materials.end()) return PieceLook{fallback};
  const MaterialData& d = it->second;
  return PieceLook{d.color, d.texture, d.tiling, d.unlit};
}

bool Transparent(const LevelData& level, const std::string& material) {
  auto it = level.materials.find(material);
  return it != level.materials.end() && it->second.transparent;
}

void SeeThrough(engine::Object& o) {
  if (auto* r = o.GetComponent<engine::MeshRenderer>())
    for (engine::Material& mat : r->materials) mat.alphaBlend = true;
}

std::string CurveKey(const PieceData& p) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "curve:%g:%g:%g:%g:%g:%g", static_cast<double>(p.width), static_cast<double>(p.radius),
                static_cast<double>(p.angle), static_cast<double>(p.bank), static_cast<double>(p.rise),
                static_cast<double>(p.thickness));
  return buf;
}

engine::Object& AddCurve(engine::World& w, engine::Object* parent, const PieceData& p, const PieceLook& look) {
  const engine::MeshData mesh = CurveMesh(p);
  return w.Build(p.name.empty() ? "Curve" : p.name, [&](engine::Object& o) {
    o.node().SetLocalPosition(p.position);
    o.node().SetLocalRotation(m::Euler(p.rotation));
    auto& c = o.AddComponent<engine::MeshCollider>();
    c.vertices = mesh.positions;
    c.indices = mesh.indices;
    c.convex = false;
    if (engine::RenderScene* render = engine::RenderOf(w)) {
      auto& r = o.AddComponent<engine::MeshRenderer>();
      r.mesh = render->Mesh(CurveKey(p), [mesh] { return mesh; });
      r.material() = MaterialFor(w, look);
      r.material().doubleSided = true;
    }
  }, parent);
}

engine::Object& AddPiece(engine::World& w, engine::Object* parent, const LevelData& level, const PieceData& p) {
  const PieceLook look = LookOf(level, p.material);
  const glm::quat rot = m::Euler(p.rotation);
  const std::string name = p.name.empty() ? p.type : p.name;
  engine::Object* o = nullptr;
  if (p.type == "ramp") o = &AddRamp(w, parent, name, p.position, p.width, p.length, p.height, look, rot);
  else if (p.type == "cylinder")
    o = &AddCylinder(w, parent, name, p.position, p.radius, p.height, look,
                     p.solid ? PieceCollider::Solid : PieceCollider::None, rot);
  else if (p.type == "curve") o = &AddCurve(w, parent, p, look);
  else o = &AddBox(w, parent, name, p.position, p.size, look, p.solid ? PieceCollider::Solid : PieceCollider::None, rot);
  if (Transparent(level, p.material)) SeeThrough(*o);
  // Loose ground carries its material as the surface tag the tyres' effects match.
  if (o->tag == "Untagged" && (p.material == "sand" || p.material == "grass" || p.material == "dirt")) {
    o->tag = p.material;
    if (auto* c = o->GetComponent<engine::ColliderComponent>(); c && c->collider()) c->Refresh();
  }
  return *o;
}

engine::Object& AddVolume(engine::World& w, engine::Object* parent, const LevelData& level, const VolumeData& v) {
  const std::string name = !v.name.empty() ? v.name : v.tag != "Untagged" ? v.tag : "Volume";
  const PieceLook look = LookOf(level, v.material, {1.0f, 0.6f, 0.1f, 1.0f});
  engine::Object& o = w.Build(name, [&](engine::Object& obj) {
    obj.tag = v.tag;
    obj.node().SetLocalPosition(v.position);
    obj.node().SetLocalRotation(m::Euler(v.rotation));
    auto& c = obj.AddComponent<engine::BoxCollider>();
    c.size = v.size;
    c.isTrigger = true;
  }, parent);
  if (v.visible) {
    // Pads and boosters show as a thin plate on the road at the volume's foot.
    const glm::vec3 plate{v.size.x, 0.04f, v.size.z};
    AddBox(w, &o, "Marker", {0, -v.size.y * 0.5f + 0.02f, 0}, plate, look, PieceCollider::None);
  }
  return o;
}

void AddGate(engine::World& w, engine::Object& parent, float width, float height, glm::vec4 color, bool stripes) {
  const PieceLook post{color};
  AddBox(w, &parent, "PostL", {-width * 0.5f, height * 0.5f, 0}, {0.3f, height, 0.3f}, post, PieceCollider::None);
  AddBox(w, &parent, "PostR", {width * 0.5f, height * 0.5f, 0}, {0.3f, height, 0.3f}, post, PieceCollider::None);
  AddBox(w, &parent, "Banner", {0, height, 0}, {width + 0.3f, 0.7f, 0.2f},
         PieceLook{color, stripes ? "checker" : "stripes", {4, 1}}, PieceCollider::None);
}

engine::Ease EaseOf(const std::string& e) {
  if (e == "inOutSine") return engine::Ease::InOutSine;
  if (e == "outQuad") return engine::Ease::OutQuad;
  return engine::Ease::Linear;
}

}  // namespace

engine::Object* LevelContent::Piece(const std::string& name) const {
  auto it = pieces.find(name);
  return it == pieces.end() ? nullptr : it->second;
}

namespace {

engine::Object& AddPath(engine::World& w, engine::Object& parent, const std::string& name,
                        const std::vector<glm::vec3>& points) {
  return w.Build(name, [&](engine::Object& o) { o.AddComponent<engine::PathComponent>().spline.SetPoints(points); },
                 &parent);
}

// The tweens of a moving piece, relative to where the level places it. They run while
// the piece is shown: the level record hides it until a volume calls it.
void AddTweens(engine::Object& piece, const AnimatedTrackData& track) {
  const glm::vec3 placed = piece.node().localPosition();
  const glm::vec3 turned = engine::math::EulerAngles(piece.node().localRotation());
  for (const TweenData& t : track.tweens) {
    engine::Tween& tween = t.property == "rotation" ? engine::TweenRotate(piece, turned + t.to, t.duration, true)
                                                    : engine::TweenMove(piece, placed + t.to, t.duration, true);
    tween.SetDelay(t.delay).SetEase(EaseOf(t.ease));
    if (t.loop == "pingpong") tween.SetLoops(-1, engine::LoopType::Yoyo);
    else if (t.loop == "restart") tween.SetLoops(-1, engine::LoopType::Restart);
  }
}

}  // namespace

std::vector<glm::vec3> LevelContent::Waypoints() const {
  if (data.path) return data.path->points;
  std::vector<glm::vec3> out;
  for (const CheckpointData& c : data.checkpoints) out.push_back(c.position);
  out.push_back(data.finish);
  return out;
}

void LevelContent::Inspect(nlohmann::json& out) const {
  out["name"] = data.name;
  out["file"] = data.file;
  out["pieces"] = data.pieces.size();
  out["checkpoints"] = data.checkpoints.size();
  out["triggers"] = data.triggers.size();
  out["timeLimit"] = data.timeLimit;
  out["cutscene"] = data.cutscene.has_value();
}

engine::Template LevelTemplate(const LevelData& level, const LevelHooks& hooks) {
  return {"Level " + level.name, [level, hooks](engine::Object& root) {
            engine::World& w = root.world();
            auto& content = root.AddComponent<LevelContent>();
            content.data = level;

            // Child 0: where the finish object goes; it carries the finish volume and gate.
            engine::Object& finish = w.CreateObject("FinishPos", &root);
            finish.node().SetLocalPosition(level.finish);
            finish.node().SetLocalRotation(m::Euler(0, level.finishHeading, 0));
            content.finishPos = &finish;
            w.Build("FinishLine", [&](engine::Object& o) {
              o.tag = "Finish";
              o.node().SetLocalPosition({0, level.finishSize.y * 0.5f, 0});
              auto& c = o.AddComponent<engine::BoxCollider>();
              c.size = level.finishSize;
              c.isTrigger = true;
            }, &finish);
            AddGate(w, finish, level.finishSize.x, level.finishSize.y, {0.95f, 0.95f, 0.95f, 1}, true);

            // Child 1: the stunt object group, shown again after every repositioning.
            engine::Object& stunts = w.CreateObject("Stunts", &root);
            content.stuntGroup = &stunts;
            for (const PieceData& p : level.stunts) {
              engine::Object& o = AddPiece(w, &stunts, level, p);
              if (!p.name.empty()) content.pieces[p.name] = &o;
            }

            engine::Object& course = w.CreateObject("Course", &root);
            for (const PieceData& p : level.pieces) {
              engine::Object& o = AddPiece(w, &course, level, p);
              if (!p.name.empty()) content.pieces[p.name] = &o;
            }
            for (const AnimatedTrackData& track : level.animatedTracks) {
              if (engine::Object* piece = content.Piece(track.piece)) {
                AddTweens(*piece, track);
                content.animatedTracks.push_back(piece);
              }
            }

            engine::Object& paths = w.CreateObject("Paths", &root);
            if (level.path) content.mainPath = &AddPath(w, paths, "Path", level.path->points);
            for (const PathData& p : level.paths) content.paths[p.name] = &AddPath(w, paths, p.name, p.points);

            if (level.cutscene) {
              engine::Object& cut = w.Build("Cutscene", [&](engine::Object& o) {
                o.AddComponent<engine::CameraComponent>().fieldOfView = 55.0f;
                o.AddComponent<CutscenePlayer>().data = *level.cutscene;
              }, &root);
              cut.SetActive(false);
              content.cutscene = &cut;
            }

            engine::Object& water = w.CreateObject("Water", &root);
            for (const WaterData& d : level.water) {
              engine::Object& surface = AddBox(w, &water, d.name.empty() ? "Water" : d.name,
                                               d.position - glm::vec3(0, d.depth * 0.5f, 0),
                                               {d.size.x, d.depth, d.size.y},
                                               PieceLook{{0.12f, 0.42f, 0.72f, 0.78f}, "", {1, 1}}, PieceCollider::Trigger);
              SeeThrough(surface);
              if (auto* r = surface.GetComponent<engine::MeshRenderer>()) {
                // Ripples: a soft noise texture drifting across the surface, glossy.
                engine::Material& m = r->material();
                m.specular = 0.9f;
                m.shininess = 64.0f;
                if (engine::RenderScene* render = engine::RenderOf(w)) {
                  m.texture = render->Texture("water_ripples", [] {
                    return engine::MakeNoiseImage(128, 8, 17, {0.78f, 0.86f, 0.95f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
                  });
                  m.textureTiling = glm::vec2(d.size.x, d.size.y) / 6.0f;
                }
                surface.AddComponent<engine::TextureScroll>().speed = {0.04f, 0.025f};
              }
              content.water.push_back(&surface);
              if (hooks.water) hooks.water(surface, d);
            }

            engine::Object& checkpoints = w.CreateObject("CheckPoints", &root);
            for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
              const CheckpointData& d = level.checkpoints[i];
              engine::Object& cp = w.Build(d.name.empty() ? "CheckPoint" + std::to_string(i + 1) : d.name,
                                           [&](engine::Object& o) {
                                             o.tag = "CheckPoint";
                                             o.node().SetLocalPosition(d.position);
                                             o.node().SetLocalRotation(m::Euler(0, d.heading, 0));
                                             auto& c = o.AddComponent<engine::BoxCollider>();
                                             c.center = {0, d.size.y * 0.5f, 0};
                                             c.size = d.size;
                                             c.isTrigger = true;
                                           }, &checkpoints);
              // First child: the marker, hidden once the checkpoint has fired.
              engine::Object& marker = w.CreateObject("Marker", &cp);
              AddGate(w, marker, d.size.x, d.size.y, {0.1f, 0.75f, 0.95f, 1}, false);
              content.checkpoints.push_back(&cp);
            }

            engine::Object& triggers = w.CreateObject("Triggers", &root);
            for (const VolumeData& v : level.triggers) {
              engine::Object& volume = AddVolume(w, &triggers, level, v);
              content.volumes.push_back(&volume);
              if (hooks.volume) hooks.volume(volume, v);
            }
            if (hooks.root) hooks.root(root, content);
          }};
}

void BuildEnvironment(engine::World& world, const LevelData& level) {
  if (auto* render = engine::RenderOf(world)) {
    const EnvironmentData& e = level.environment;
    render->fog = {engine::FogMode::Linear, e.fog, e.fogStart, e.fogEnd, 0.01f};
    engine::Sky sky;
    sky.horizonColor = e.fog;
    sky.zenithColor = e.sky;
    render->sky = sky;
    // One look for every level: the fill light takes the level's sky from above and a
    // warm earth tone from below, so each level's palette carries into its shadows.
    render->ambient.skyColor = glm::mix(e.sky, glm::vec3(1.0f), 0.35f);
    render->ambient.groundColor = glm::mix(glm::vec3(0.42f, 0.34f, 0.26f), e.fog, 0.25f);
    render->ambient.intensity = e.ambient;
  }
  engine::Object& sun = world.CreateObject("Sun");
  auto& light = sun.AddComponent<engine::LightComponent>();
  light.kind = engine::LightComponent::Kind::Directional;
  light.color = level.environment.sunColor;
  light.intensity = level.environment.sunIntensity;
  sun.node().SetRotation(engine::LookRotation(level.environment.sun));
}

}  // namespace game::content
