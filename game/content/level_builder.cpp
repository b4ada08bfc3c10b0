/*
 * Turns a level record into engine objects. LevelTemplate returns a builder that, run on a root
 * object, creates the finish, stunts, course, paths, cutscene, cameras, water, checkpoints and
 * volumes in a fixed order and notes them in the root's LevelContent. The order carries data:
 * named pieces are entered as they are built, and the tweens and scene cameras made later look
 * them up there. Hooks receive each water surface and volume once it is built, and the root at the
 * very end. BuildEnvironment stands apart and sets the world's fog, sky, ambient light and sun.
 */
#include "game/content/level_builder.h"

#include <cstdio>
#include <memory>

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
#include "game/world/auto_disable.h"
#include "game/world/auto_disabler.h"
#include "game/world/blink_meshes.h"
#include "game/world/cam_rotate.h"
#include "game/world/camera_animation.h"
#include "game/world/change_material.h"
#include "game/world/character_controller.h"
#include "game/world/character_script.h"
#include "game/world/generate_objs.h"
#include "game/world/look_at_player.h"
#include "game/world/move_chain.h"
#include "game/world/rotate_camers.h"

namespace game::content {

namespace {
namespace m = engine::math;

// A name missing from the level's materials gives a plain look in the fallback colour, without an
// error. The look carries no transparency; that is applied afterwards through Transparent.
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

// Does nothing on an object without a renderer. All material slots are switched, not just the
// first.
void SeeThrough(engine::Object& o) {
  if (auto* r = o.GetComponent<engine::MeshRenderer>())
    for (engine::Material& mat : r->materials) mat.alphaBlend = true;
}

// The key holds the six values that shape the curve and leaves out name, place and material, so
// curves that agree in them to six digits get the same key. A width of 8, radius 20, angle 90 and
// thickness 0.5 give "curve:8:20:90:0:0:0.5". A new field that changes the mesh has to be added
// here as well.
std::string CurveKey(const PieceData& p) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "curve:%g:%g:%g:%g:%g:%g", static_cast<double>(p.width), static_cast<double>(p.radius),
                static_cast<double>(p.angle), static_cast<double>(p.bank), static_cast<double>(p.rise),
                static_cast<double>(p.thickness));
  return buf;
}

engine::Object& AddCurve(engine::World& w, engine::Object* parent, const PieceData& p, const PieceLook& look) {
  // Computed once and used twice: the collider needs the triangles even in a world without a
  // render scene, where the renderer part below is skipped.
  const engine::MeshData mesh = CurveMesh(p);
  return w.Build(p.name.empty() ? "Curve" : p.name, [&](engine::Object& o) {
    o.node().SetLocalPosition(p.position);
    o.node().SetLocalRotation(m::Euler(p.rotation));
    auto& c = o.AddComponent<engine::MeshCollider>();
    c.vertices = mesh.positions;
    c.indices = mesh.indices;
    // A convex hull would fill the inside of the bend and the hollow of a banked road, so the
    // triangles are used as they are.
    c.convex = false;
    if (engine::RenderScene* render = engine::RenderOf(w)) {
      auto& r = o.AddComponent<engine::MeshRenderer>();
      // The lambda holds its own copy of the mesh, so it does not depend on this function's local
      // still being there.
      r.mesh = render->Mesh(CurveKey(p), [mesh] { return mesh; });
      r.material() = MaterialFor(w, look);
      r.material().doubleSided = true;
    }
  }, parent);
}

engine::Material NamedMaterial(engine::World& w, const LevelData& level, const std::string& name) {
  engine::Material mat = MaterialFor(w, LookOf(level, name));
  // Written in both directions, so an opaque material also gets an explicit false.
  mat.alphaBlend = Transparent(level, name);
  return mat;
}

// The level-object components a piece's extras ask for.
void AddPieceExtras(engine::Object& o, const LevelData& level, const PieceData& p) {
  engine::World& w = o.world();
  // The extras are tested for being present, not for their value: a scroll speed or delay of 0
  // still adds the component.
  if (p.moveChain) o.AddComponent<game::MoveChain>().scrollSpeed = *p.moveChain;
  if (p.autoDisable) o.AddComponent<game::AutoDisable>().delay = *p.autoDisable;
  if (p.autoDisabler) o.AddComponent<game::AutoDisabler>();
  if (p.blink) o.AddComponent<game::BlinkMeshes>().id = *p.blink;
  if (!p.changeMaterial.empty()) {
    auto& change = o.AddComponent<game::ChangeMaterial>();
    // Taken from the finished piece, which is why AddPiece adds the extras last. It is null for a
    // piece that has no renderer.
    change.meshRenderer = o.GetComponent<engine::MeshRenderer>();
    // Each inner list of names becomes one MatsClass, with its materials in the order the level
    // gives them.
    for (const std::vector<std::string>& set : p.changeMaterial) {
      game::MatsClass mats;
      for (const std::string& name : set) mats.mats.push_back(NamedMaterial(w, level, name));
      change.carMats.push_back(std::move(mats));
    }
  }
}

// Lists the same conditions as AddPieceExtras and has to be kept in step with it: it decides which
// pieces enter `levelObjects` and so show up under "objects" in Inspect.
bool HasExtras(const PieceData& p) {
  return p.moveChain || p.autoDisable || p.autoDisabler || p.blink || !p.changeMaterial.empty();
}

engine::Object& AddPiece(engine::World& w, engine::Object* parent, const LevelData& level, const PieceData& p) {
  const PieceLook look = LookOf(level, p.material);
  const glm::quat rot = m::Euler(p.rotation);
  const std::string name = p.name.empty() ? p.type : p.name;
  engine::Object* o = nullptr;
  // A type that is none of the three named ones becomes a box. `solid` is passed on for cylinders
  // and boxes only; ramps and curves do not look at it.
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
    // The collider was made before the tag changed, so it is refreshed. The test skips pieces
    // without a collider component and components that hold no collider yet.
    if (auto* c = o->GetComponent<engine::ColliderComponent>(); c && c->collider()) c->Refresh();
  }
  AddPieceExtras(*o, level, p);
  return *o;
}

engine::Object& AddVolume(engine::World& w, engine::Object* parent, const LevelData& level, const VolumeData& v) {
  // The volume's own name comes first, then its tag, and "Volume" when the tag is still
  // "Untagged".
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
    // For a volume 4 high the plate's centre lies at -2 + 0.02 = -1.98, so its 0.04 of thickness
    // starts exactly at the volume's bottom. It has no collider, which leaves the trigger box as
    // the only thing to touch.
    AddBox(w, &o, "Marker", {0, -v.size.y * 0.5f + 0.02f, 0}, plate, look, PieceCollider::None);
  }
  return o;
}

// The banner is 0.3 wider than the gate to reach the posts' outer edges: at width 10 the posts
// stand at -5 and 5, each 0.3 thick, and both banner and posts end at 5.15. No part has a
// collider, so a vehicle drives through. `stripes` true picks the "checker" texture and false
// picks "stripes".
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
  // An ease name that is not listed above runs linear.
  return engine::Ease::Linear;
}

}  // namespace

// Gives null for an unknown name, so callers test the result. Stunts, course pieces and nothing
// else are entered in the map; copies made by generators are not.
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
  // The pose is read once, before any tween exists, and each `to` is an offset from it. A piece at
  // (10, 0, 5) with `to` (0, 3, 0) moves to (10, 3, 5). Several tweens on one piece all measure
  // from this pose, not from where the one before ended.
  const glm::vec3 placed = piece.node().localPosition();
  const glm::vec3 turned = engine::math::EulerAngles(piece.node().localRotation());
  for (const TweenData& t : track.tweens) {
    // Any property other than "rotation" is treated as a move.
    engine::Tween& tween = t.property == "rotation" ? engine::TweenRotate(piece, turned + t.to, t.duration, true)
                                                    : engine::TweenMove(piece, placed + t.to, t.duration, true);
    tween.SetDelay(t.delay).SetEase(EaseOf(t.ease));
    if (t.loop == "pingpong") tween.SetLoops(-1, engine::LoopType::Yoyo);
    else if (t.loop == "restart") tween.SetLoops(-1, engine::LoopType::Restart);
  }
}

// Generators with their copies' templates, the scene cameras and the walking figures.
void AddLevelObjects(engine::World& w, engine::Object& root, const LevelData& level, LevelContent& content) {
  engine::Object& generators = w.CreateObject("Generators", &root);
  // The copies' builders share one copy of the level (for the pieces' looks).
  const auto shared = level.generators.empty() ? nullptr : std::make_shared<const LevelData>(level);
  // `shared` is null only when there are no generators, and then this loop does not run, so the
  // builders below never dereference a null pointer.
  for (const GeneratorData& g : level.generators) {
    engine::Object& at = w.CreateObject(g.name, &generators);
    at.node().SetLocalPosition(g.position);
    at.node().SetLocalRotation(m::Euler(0, g.heading, 0));
    auto& gen = at.AddComponent<game::GenerateObjs>();
    gen.assetPos = &at;
    // The builder runs when a copy is made, possibly long after this function has returned, so it
    // owns what it uses: a share in the level and its own copy of the piece record. AddPiece hangs
    // the piece under the copy, the layout that Inspect expects.
    for (const PieceData& p : g.objects)
      gen.objs.push_back({p.name.empty() ? p.type : p.name,
                          [shared, p](engine::Object& copy) { AddPiece(copy.world(), &copy, *shared, p); }});
    content.generators[g.name] = &at;
  }
  engine::Object& cameras = w.CreateObject("Cameras", &root);
  for (const CameraData& c : level.cameras) {
    engine::Object& cam = w.Build(c.name, [&](engine::Object& o) {
      o.node().SetLocalPosition(c.position);
      o.AddComponent<engine::CameraComponent>().fieldOfView = c.fieldOfView;
      if (c.kind == "orbit") o.AddComponent<game::CamRotate>().speed = c.speed;
      // Drift cameras are aimed by CameraAnimation, and the other kinds, orbit and zoom included,
      // by LookAtPlayer. A camera therefore has one of the two, and the target code below tries
      // both.
      if (c.kind == "drift") {
        auto& drift = o.AddComponent<game::CameraAnimation>();
        drift.speed = c.speed;
        drift.xAmplitude = c.amplitude.x;
        drift.yAmplitude = c.amplitude.y;
        drift.zAmplitude = c.amplitude.z;
      } else {
        o.AddComponent<game::LookAtPlayer>();
      }
      if (c.kind == "zoom") o.AddComponent<game::RotateCamers>();
      // Shown by a volume; it hides itself again, handing the view back to the follow camera.
      o.AddComponent<game::AutoDisable>().delay = c.seconds;
    }, &cameras);
    // Needs the pieces to be registered already. A target name that matches no piece leaves the
    // component's target as it was.
    if (c.target != "player")
      if (engine::Object* piece = content.Piece(c.target)) {
        if (auto* look = cam.GetComponent<game::LookAtPlayer>()) look->target = piece;
        if (auto* drift = cam.GetComponent<game::CameraAnimation>()) drift->lookatTarget = piece;
      }
    // Hidden only after it is fully set up; from then on it waits for a volume to show it.
    cam.SetActive(false);
    content.cameras[c.name] = &cam;
  }
  engine::Object& figures = w.CreateObject("Characters", &root);
  for (const CharacterData& c : level.characters) {
    engine::Object& fig = w.Build(c.name, [&](engine::Object& o) {
      o.node().SetLocalPosition(c.position);
      o.node().SetLocalRotation(m::Euler(0, c.heading, 0));
      o.AddComponent<game::CharacterController>();
      o.AddComponent<game::CharacterScript>();
    }, &figures);
    const PieceLook suit{c.color};
    AddCapsule(w, &fig, "Body", {0, 0, 0}, 0.3f, 1.2f, suit);
    AddSphere(w, &fig, "Head", {0, 0.85f, 0}, 0.22f, {{0.95f, 0.8f, 0.65f, 1}});
    AddBox(w, &fig, "Flag", {0.35f, 0.9f, 0.1f}, {0.04f, 0.9f, 0.04f}, {{0.2f, 0.2f, 0.2f, 1}}, PieceCollider::None);
    // The cloth is 0.4 wide around x = 0.55, so it starts at 0.35, the middle of the pole. Its top
    // edge at 1.2 + 0.14 = 1.34 lies just under the pole's top at 1.35.
    AddBox(w, &fig, "Cloth", {0.55f, 1.2f, 0.1f}, {0.4f, 0.28f, 0.02f}, {{1, 1, 1, 1}, "checker", {2, 2}},
           PieceCollider::None);
    content.characters.push_back(&fig);
  }
}

}  // namespace

std::vector<glm::vec3> LevelContent::Waypoints() const {
  // A main path replaces the checkpoints entirely, and the finish is not added to it. Without one
  // the checkpoints come in level order with the finish last, so a level without checkpoints still
  // gives one point.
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
  // The level objects as they stand: what the level's scripts watch.
  nlohmann::json generated = nlohmann::json::object();
  for (const auto& [name, g] : generators) {
    // A copy is its template's root with the piece as its child; the piece's own
    // components (a self-hiding delay, the blink) act on the piece.
    std::size_t shown = 0;
    nlohmann::json blinks = nlohmann::json::array();
    for (std::size_t i = 0; i < g->childCount(); ++i) {
      engine::Object* copy = g->child(i);
      // A copy without a child stands in for its own piece.
      engine::Object* piece = copy->childCount() > 0 ? copy->child(0) : copy;
      // Both have to be active: a piece that hid itself leaves its copy active and would otherwise
      // still be counted as shown.
      shown += copy->activeSelf() && piece->activeSelf() ? 1 : 0;
      if (auto* b = piece->GetComponent<game::BlinkMeshes>()) blinks.push_back(b->id);
    }
    generated[name] = {{"copies", g->childCount()}, {"shown", shown}, {"blinks", blinks}};
  }
  out["generators"] = generated;
  nlohmann::json cams = nlohmann::json::object();
  for (const auto& [name, c] : cameras) {
    // World rotation and position, so the values hold whatever the parents' transforms are.
    const glm::vec3 e = engine::math::EulerAngles(c->node().rotation());
    nlohmann::json one = {{"active", c->activeSelf()}, {"yaw", e.y}, {"pitch", e.x}};
    const glm::vec3 at = c->node().position();
    one["position"] = {at.x, at.y, at.z};
    if (auto* cam = c->GetComponent<engine::CameraComponent>()) one["fieldOfView"] = cam->fieldOfView;
    if (auto* orbit = c->GetComponent<game::CamRotate>()) one["orbited"] = orbit->turned;
    cams[name] = one;
  }
  out["cameras"] = cams;
  nlohmann::json objects = nlohmann::json::object();
  for (engine::Object* o : levelObjects) {
    nlohmann::json one = {{"active", o->activeSelf()}};
    if (auto* r = o->GetComponent<engine::MeshRenderer>()) {
      one["rendered"] = r->enabled();
      // The offset is reported for pieces that scroll their texture. The materials are tested for
      // being empty before material() is used.
      if (!r->materials.empty() && o->GetComponent<game::MoveChain>()) one["textureOffset"] = r->material().textureOffset.x;
    }
    if (auto* b = o->GetComponent<game::BlinkMeshes>()) one["blinks"] = b->id;
    objects[o->Path()] = one;
  }
  out["objects"] = objects;
  nlohmann::json figures = nlohmann::json::array();
  for (engine::Object* o : characters) {
    const glm::vec3 at = o->node().position();
    figures.push_back({{"name", o->name}, {"position", {at.x, at.y, at.z}}});
  }
  out["characters"] = figures;
}

engine::Template LevelTemplate(const LevelData& level, const LevelHooks& hooks) {
  // Level and hooks are captured by value, so the template can be kept after the arguments are
  // gone and built more than once.
  return {"Level " + level.name, [level, hooks](engine::Object& root) {
            engine::World& w = root.world();
            // Do not create anything under the root before FinishPos and Stunts: they are meant to
            // be child 0 and child 1, and a child made earlier would shift them.
            auto& content = root.AddComponent<LevelContent>();
            content.data = level;

            // Child 0: where the finish object goes; it carries the finish volume and gate.
            engine::Object& finish = w.CreateObject("FinishPos", &root);
            finish.node().SetLocalPosition(level.finish);
            finish.node().SetLocalRotation(m::Euler(0, level.finishHeading, 0));
            content.finishPos = &finish;
            w.Build("FinishLine", [&](engine::Object& o) {
              o.tag = "Finish";
              // Raised by half its height so the volume stands on the finish point: a height of 6
              // puts the centre at 3 and covers 0 to 6. The gate hangs on the unraised parent,
              // because AddGate already measures from the ground.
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
              // The map keeps one object per name. The course is built after the stunts, so a
              // course piece takes over a stunt's name if both use it.
              if (!p.name.empty()) content.pieces[p.name] = &o;
              if (HasExtras(p)) content.levelObjects.push_back(&o);
            }

            engine::Object& course = w.CreateObject("Course", &root);
            for (const PieceData& p : level.pieces) {
              engine::Object& o = AddPiece(w, &course, level, p);
              if (!p.name.empty()) content.pieces[p.name] = &o;
              if (HasExtras(p)) content.levelObjects.push_back(&o);
            }
            for (const AnimatedTrackData& track : level.animatedTracks) {
              // Runs after both piece groups, so a track can move a stunt as well as a course
              // piece. A track whose piece is not found is skipped.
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
              // Starts hidden, since the fly-by plays while its object is shown. Without a
              // cutscene in the level, `content.cutscene` is not set here.
              cut.SetActive(false);
              content.cutscene = &cut;
            }

            // Has to follow the stunts and the course, because camera targets are looked up among
            // the pieces registered there.
            AddLevelObjects(w, root, level, content);

            engine::Object& water = w.CreateObject("Water", &root);
            for (const WaterData& d : level.water) {
              // The water's position marks its surface, so the box is lowered by half the depth:
              // at height 2 and depth 4 the centre is at 0 and the water reaches from -2 up to 2.
              // `size` has two components, and its y becomes the box's z. The trigger collider
              // lets objects sink in.
              engine::Object& surface = AddBox(w, &water, d.name.empty() ? "Water" : d.name,
                                               d.position - glm::vec3(0, d.depth * 0.5f, 0),
                                               {d.size.x, d.depth, d.size.y},
                                               PieceLook{{0.12f, 0.42f, 0.72f, 0.78f}, "", {1, 1}}, PieceCollider::Trigger);
              // The colour's alpha of 0.78 needs blending switched on. It is done directly because
              // this look comes from no level material.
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
                  // Tiling follows the size, so ripples look equally large on every surface: 60 by
                  // 30 gives 10 by 5 repeats.
                  m.textureTiling = glm::vec2(d.size.x, d.size.y) / 6.0f;
                }
                surface.AddComponent<engine::TextureScroll>().speed = {0.04f, 0.025f};
              }
              content.water.push_back(&surface);
              // Called once the surface is complete, and also in a world without rendering, so
              // rules attached here do not depend on the renderer.
              if (hooks.water) hooks.water(surface, d);
            }

            engine::Object& checkpoints = w.CreateObject("CheckPoints", &root);
            for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
              const CheckpointData& d = level.checkpoints[i];
              // Unnamed checkpoints are numbered from 1, so the one at index 0 is "CheckPoint1".
              // The list keeps the level's order: entry i of `content.checkpoints` belongs to
              // entry i of the level's data.
              engine::Object& cp = w.Build(d.name.empty() ? "CheckPoint" + std::to_string(i + 1) : d.name,
                                           [&](engine::Object& o) {
                                             o.tag = "CheckPoint";
                                             o.node().SetLocalPosition(d.position);
                                             o.node().SetLocalRotation(m::Euler(0, d.heading, 0));
                                             auto& c = o.AddComponent<engine::BoxCollider>();
                                             // Here the box is shifted inside the collider and the
                                             // object stays on the ground, so the marker gate
                                             // below it stands at ground level too.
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
              // Volumes are added in the level's order, each with its hook called after its box
              // and marker are in place.
              engine::Object& volume = AddVolume(w, &triggers, level, v);
              content.volumes.push_back(&volume);
              if (hooks.volume) hooks.volume(volume, v);
            }
            // Comes last, so the hook finds the whole tree built and all lists and maps in
            // `content` filled.
            if (hooks.root) hooks.root(root, content);
          }};
}

// The fog settings, sky and ambient light replace the previous ones, but each call creates another
// "Sun" in the world, outside any level root.
void BuildEnvironment(engine::World& world, const LevelData& level) {
  if (auto* render = engine::RenderOf(world)) {
    const EnvironmentData& e = level.environment;
    render->fog = {engine::FogMode::Linear, e.fog, e.fogStart, e.fogEnd, 0.01f};
    engine::Sky sky;
    // The horizon takes the fog's colour, so distant ground fades into the sky without a visible
    // edge.
    sky.horizonColor = e.fog;
    sky.zenithColor = e.sky;
    render->sky = sky;
    // One look for every level: the fill light takes the level's sky from above and a
    // warm earth tone from below, so each level's palette carries into its shadows.
    render->ambient.skyColor = glm::mix(e.sky, glm::vec3(1.0f), 0.35f);
    // A quarter of the fog colour goes into the earth tone: a fog red of 0.8 gives 0.42 * 0.75 +
    // 0.8 * 0.25 = 0.515.
    render->ambient.groundColor = glm::mix(glm::vec3(0.42f, 0.34f, 0.26f), e.fog, 0.25f);
    render->ambient.intensity = e.ambient;
  }
  engine::Object& sun = world.CreateObject("Sun");
  auto& light = sun.AddComponent<engine::LightComponent>();
  light.kind = engine::LightComponent::Kind::Directional;
  light.color = level.environment.sunColor;
  light.intensity = level.environment.sunIntensity;
  // `sun` is a direction vector, not a set of angles; the light object is turned to look along it.
  sun.node().SetRotation(engine::LookRotation(level.environment.sun));
}

}  // namespace game::content
