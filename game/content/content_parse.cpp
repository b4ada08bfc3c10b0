/*
 * Turns the text of a content file into a level, vehicle or settings record and collects its
 * faults in an ErrorList. LoadContentFile reads the bytes and passes them to ParseContent, which
 * checks the structure, parses the JSON and picks a parser by "kind". The parsers pull fields
 * through a Reader that knows each field's path, and they go on after a bad field, so a returned
 * record may be used only while the error list is empty. Rules that tie parts of a level together
 * wait for CheckLevel, which runs once the fields themselves are good.
 */
#include "game/content/content_parse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/ads/stand_in_settings.h"
#include "game/content/course_geometry.h"

namespace game::content {

namespace {

constexpr float L = kWorldLimit;
const std::vector<std::string> kTags{"Untagged", "CheckPoint", "Finish", "Fall"};
const std::vector<std::string> kTextures{"", "checker", "stripes", "asphalt"};
// ReadPiece compares the list it is given with this one to tell a course piece from a vehicle
// part, so the two lists must stay different. The first entry is also the fallback type.
const std::vector<std::string> kPieceTypes{"box", "ramp", "cylinder", "curve"};
const std::vector<std::string> kModelTypes{"box", "cylinder", "sphere", "capsule"};

void Header(Reader& r, const char* kind) {
  r.Skip("kind");
  // Default, lowest and highest value are all kFormatVersion, so a file of another version is
  // refused. ParseContent has already used "kind" to choose the parser, which is why it is just
  // skipped above.
  r.Integer("version", kFormatVersion, kFormatVersion, kFormatVersion, true);
  (void)kind;
}

MaterialData ReadMaterial(Reader& r) {
  MaterialData m;
  m.color = r.Color("color", m.color);
  m.texture = r.OneOf("texture", kTextures, "");
  m.tiling = r.Vec2("tiling", m.tiling);
  m.unlit = r.Bool("unlit", false);
  m.transparent = r.Bool("transparent", false);
  return m;
}

// The level objects a course piece may carry.
void ReadPieceExtras(Reader& r, PieceData& p) {
  // The optional fields are set inside the callbacks, so a piece without the section keeps
  // nullopt. That is how "no such extra" differs from an extra with default values.
  r.Object("moveChain", [&](Reader& m) { p.moveChain = m.Number("scrollSpeed", 0.5f, -1000.0f, 1000.0f); });
  r.Object("autoDisable", [&](Reader& a) { p.autoDisable = a.Positive("delay", 2.0f, true); });
  // Positive sets no upper bound here, so the 600 second limit is tested separately. The reader at
  // hand is the piece's, not the section's, hence ".delay" added by hand to the path.
  if (p.autoDisable && *p.autoDisable > 600.0f)
    r.errors().Add(r.PathOf("autoDisable") + ".delay", "seconds above 0 and up to 600", std::to_string(*p.autoDisable));
  p.autoDisabler = r.Bool("autoDisabler", false);
  // Relies on p.solid having been read, so ReadPiece must call this function after its "solid"
  // field.
  if (p.autoDisabler && !p.solid)
    r.errors().Add(r.PathOf("autoDisabler"), "a solid piece (it goes at the first physical contact)", "scenery");
  r.Object("blink", [&](Reader& b) { p.blink = b.Integer("id", 0, 0, 12); });
  r.Each("changeMaterial", [&](Reader& c, std::size_t) {
    std::vector<std::string> mats = c.Texts("mats");
    // An empty set is reported but still stored. Whether the names exist is settled in CheckLevel,
    // when all materials of the level are known.
    if (mats.empty()) c.errors().Add(c.PathOf("mats"), "at least one material name", "an empty list");
    p.changeMaterial.push_back(std::move(mats));
  });
}

// Reads one shape for a course or a vehicle model. The type comes first because it decides which
// measures are required; measures of other shapes keep the defaults of PieceData.
PieceData ReadPiece(Reader& r, const std::vector<std::string>& types) {
  PieceData p;
  p.type = r.OneOf("type", types, types.front(), true);
  p.name = r.Text("name", "");
  p.position = r.Vec3("position", p.position, true);
  p.rotation = r.Rotation("rotation", p.rotation);
  p.material = r.Text("material", "");
  // Compares the contents of the lists. Model parts skip this block, so they carry no extras and
  // leave `solid` at its default of true, which ParseVehicle then sets to false.
  if (types == kPieceTypes) {
    p.solid = r.Bool("solid", true);
    if (!p.solid && p.type != "box" && p.type != "cylinder")
      r.errors().Add(r.PathOf("solid"), "true for a " + p.type + " (only boxes and cylinders can be scenery)", "false");
    ReadPieceExtras(r, p);
  }
  if (p.type == "box") {
    p.size = r.Size3("size", p.size, true);
  } else if (p.type == "ramp") {
    p.width = r.Positive("width", p.width, true);
    p.length = r.Positive("length", p.length, true);
    p.height = r.Positive("height", p.height, true);
  } else if (p.type == "cylinder" || p.type == "capsule") {
    p.radius = r.Positive("radius", p.radius, true);
    p.height = r.Positive("height", p.height, true);
  } else if (p.type == "sphere") {
    p.radius = r.Positive("radius", p.radius, true);
  } else if (p.type == "curve") {
    p.width = r.Positive("width", p.width, true);
    p.radius = r.Positive("radius", p.radius, true);
    p.angle = r.Number("angle", p.angle, -180.0f, 180.0f, true);
    // The range check lets 0 through because it lies between -180 and 180, yet a curve that does
    // not turn has no arc to build.
    if (p.angle == 0.0f) r.errors().Add(r.PathOf("angle"), "a turn other than 0", "0");
    p.bank = r.Number("bank", 0.0f, -45.0f, 45.0f);
    p.rise = r.Number("rise", 0.0f, -50.0f, 50.0f);
    p.thickness = r.Positive("thickness", p.thickness);
    // The inner edge runs at radius minus half the width. With width 8 a radius of 4 puts that
    // edge right on the turning centre and is still accepted; a radius of 3 would put it 1 m past
    // the centre and is refused.
    if (p.radius < p.width * 0.5f)
      r.errors().Add(r.PathOf("radius"), "a radius of at least half the width (" + std::to_string(p.width * 0.5f) + ")",
                     std::to_string(p.radius));
  }
  return p;
}

// Reads the settings of a trigger volume, then checks the combinations that a range on a single
// field cannot express. Names of pieces, materials and paths are compared with the level later, in
// CheckLevel.
AmbianceData ReadAmbiance(Reader& r) {
  AmbianceData a;
  a.startAction = r.Texts("startAction");
  // Parallel to names below: entry i of one belongs to entry i of the other. A new flag must be
  // put at the same place in both, or the file's key would set a different flag. The loop runs
  // over the length of this array.
  bool* flags[] = {&a.booster,      &a.boostNDrag,   &a.checkPoint,  &a.addForce,         &a.sparkParticles,
                   &a.calculateDistance, &a.camAngle, &a.fixDrag,    &a.handleDrag,       &a.normalizeDrag,
                   &a.dragNnormal,  &a.switchCam,    &a.activateTrack, &a.changeShader,   &a.forceStunt,
                   &a.targetDragNnormal, &a.handleSteer, &a.normalShader, &a.temp,        &a.splinePath};
  const char* names[] = {"booster",      "boostNDrag",   "checkPoint",    "addForce",          "sparkParticles",
                         "calculateDistance", "camAngle", "fixDrag",     "handleDrag",        "normalizeDrag",
                         "dragNnormal",  "switchCam",    "activateTrack", "changeShader",      "forceStunt",
                         "targetDragNnormal", "handleSteer", "normalShader", "temp",          "splinePath"};
  for (std::size_t i = 0; i < std::size(flags); ++i) *flags[i] = r.Bool(names[i], false);
  a.force = r.Number("force", 0.0f, 0.0f, 100.0f);
  a.dragDuration = r.Number("dragDuration", 0.5f, 0.0f, 60.0f);
  a.objToChangeShader = r.Texts("objToChangeShader");
  a.transparentMat = r.Texts("transparentMat");
  a.normalMat = r.Texts("normalMat");
  a.splineComputer = r.Text("splineComputer", "");
  a.angle = r.Number("angle", 0.0f, -90.0f, 90.0f);
  a.targetDrag = r.Number("targetDrag", 1.5f, 0.0f, 50.0f);
  a.endPointDistance = r.Number("endPointDistance", 0.0f, 0.0f, 2.0f * L);
  // The field's own range is 0 to 100, but with handleSteer it holds a steering angle and the
  // limits are tighter. A force of 75 passes the range above and is refused here, and so is a
  // missing one, since the default is 0.
  if (a.handleSteer) {
    if (!r.Has("force") || a.force <= 0.0f || a.force > 60.0f)
      r.errors().Add(r.PathOf("force"), "a steering angle above 0 and up to 60 degrees (handleSteer)",
                     r.Has("force") ? std::to_string(a.force) : "nothing");
  }
  // For a booster endPointDistance holds a speed. Its default is 0, so a booster must either give
  // it or set calculateDistance.
  if (a.booster && a.endPointDistance <= 0.0f && !a.calculateDistance)
    r.errors().Add(r.PathOf("endPointDistance"), "a speed above 0 for the booster (or calculateDistance)",
                   std::to_string(a.endPointDistance));
  // Both flags act on listed pieces, so with an empty list the volume would have nothing to
  // change.
  if ((a.changeShader || a.normalShader) && a.objToChangeShader.empty())
    r.errors().Add(r.PathOf("objToChangeShader"), "the pieces the see-through volume changes", "an empty list");
  if (a.splinePath && a.splineComputer.empty())
    r.errors().Add(r.PathOf("splineComputer"), "the name of a path (splinePath)", "nothing");
  return a;
}

VolumeData ReadVolume(Reader& r) {
  VolumeData v;
  v.name = r.Text("name", "");
  v.tag = r.OneOf("tag", kTags, "Untagged");
  v.position = r.Vec3("position", v.position, true);
  v.size = r.Size3("size", v.size, true);
  v.rotation = r.Rotation("rotation", v.rotation);
  v.visible = r.Bool("visible", false);
  v.material = r.Text("material", "");
  // Without this section v.ambiance stays empty, and CheckLevel then skips the volume's ambiance
  // checks.
  r.Object("ambiance", [&](Reader& a) { v.ambiance = ReadAmbiance(a); });
  return v;
}

PathData ReadPath(Reader& r) {
  PathData p;
  p.name = r.Text("name", "", true);
  // At least 2 points are asked for, as a single point gives no direction to follow.
  p.points = r.Points("points", 2, true, kMaxPieces);
  return p;
}

// Declared ahead because ReadTween uses it before its definition.
void PositionInWorld(Reader& r, const char* key, glm::vec3 p);

TweenData ReadTween(Reader& r) {
  TweenData t;
  // Must be read first: the property decides how "to" is read and which limit applies to it.
  t.property = r.OneOf("property", {"position", "rotation", "scale"}, "position", true);
  // A rotation tween may turn a piece round several times; positions stay in the world.
  t.to = t.property == "rotation" ? r.Rotation("to", t.to, 3600.0f) : r.Vec3("to", t.to, true);
  // The Rotation call above is not told that the field is required, unlike the Vec3 call, so a
  // missing rotation is reported here. Its limit of 3600 degrees allows ten full turns.
  if (t.property == "rotation" && !r.Has("to")) r.errors().Add(r.PathOf("to"), "three numbers [x, y, z]", "nothing");
  if (t.property != "rotation") PositionInWorld(r, "to", t.to);
  t.duration = r.Positive("duration", t.duration, true);
  t.delay = r.Number("delay", 0.0f, 0.0f, 600.0f);
  t.loop = r.OneOf("loop", {"none", "pingpong", "restart"}, "none");
  t.ease = r.OneOf("ease", {"linear", "inOutSine", "outQuad"}, "linear");
  return t;
}

void PositionInWorld(Reader& r, const char* key, glm::vec3 p) {
  // Each axis is tested by itself, so the allowed space is a cube around the origin, and a
  // coordinate of exactly L is accepted.
  if (std::fabs(p.x) > L || std::fabs(p.y) > L || std::fabs(p.z) > L)
    r.errors().Add(r.PathOf(key), "a position within " + std::to_string(static_cast<int>(L)) + " m of the origin",
                   "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]");
}

}  // namespace

// Splits "VERB NAME". With the verb "ShowTrack", "ShowTrack bridge" gives "bridge", while
// "ShowTracks bridge" gives nullopt because a space must follow the verb. The rest is taken whole,
// so names may contain spaces.
std::optional<std::string> StartActionName(const std::string& action, std::string_view verb) {
  // The length test comes first and makes sure that action[verb.size()] exists.
  if (action.size() <= verb.size() || action.compare(0, verb.size(), verb) != 0 || action[verb.size()] != ' ')
    return std::nullopt;
  return action.substr(verb.size() + 1);
}

// A linear search through the pieces and then the stunts; objects of generators are not looked at.
// CheckLevel keeps names unique across both lists, so the order does not matter for an accepted
// level. The pointer leads into the level's own vectors and is lost when they grow or the level is
// moved from or destroyed.
const PieceData* LevelData::Piece(const std::string& n) const {
  for (const PieceData& p : pieces)
    if (p.name == n) return &p;
  for (const PieceData& p : stunts)
    if (p.name == n) return &p;
  return nullptr;
}

// Reads the fields of a level in one pass. It does not stop at bad fields, so the result may hold
// defaults in their place; look at errors before using it.
LevelData ParseLevel(const Json& json, ErrorList& errors) {
  LevelData l;
  l.file = errors.file;
  Reader r(json, "", errors);
  if (!r.ok()) return l;
  Header(r, "level");
  l.name = r.Text("name", "", true);
  l.timeLimit = r.Positive("timeLimit", l.timeLimit, true);
  // When the section is there, all three times are required.
  r.Object("medals", [&](Reader& m) {
    l.medals.gold = m.Positive("gold", 0.0f, true);
    l.medals.silver = m.Positive("silver", 0.0f, true);
    l.medals.bronze = m.Positive("bronze", 0.0f, true);
  });
  if (l.timeLimit > kMaxTimeLimit) {
    r.errors().Add(r.PathOf("timeLimit"), "a time limit of at most " + std::to_string(static_cast<int>(kMaxTimeLimit)) +
                                              " seconds", std::to_string(l.timeLimit));
    // Clamped as well as reported, so the rest of the pass works with a value in range. The error
    // still has the file refused.
    l.timeLimit = kMaxTimeLimit;
  }
  r.Object("start", [&](Reader& s) {
    l.start = s.Vec3("position", l.start, true);
    l.startHeading = s.Number("heading", 0.0f, -360.0f, 360.0f);
    PositionInWorld(s, "position", l.start);
  }, true);
  if (!r.Object("finish", [&](Reader& f) {
        l.finish = f.Vec3("position", l.finish, true);
        l.finishHeading = f.Number("heading", 0.0f, -360.0f, 360.0f);
        l.finishSize = f.Size3("size", l.finishSize);
        PositionInWorld(f, "position", l.finish);
      }, true)) {
  }
  r.Object("environment", [&](Reader& e) {
    // Colours are read with four components. The record stores three here, so alpha is filled with
    // 1 for the default and dropped from the result.
    glm::vec4 sky = e.Color("sky", glm::vec4(l.environment.sky, 1));
    glm::vec4 fog = e.Color("fog", glm::vec4(l.environment.fog, 1));
    l.environment.sky = glm::vec3(sky);
    l.environment.fog = glm::vec3(fog);
    l.environment.fogStart = e.Number("fogStart", l.environment.fogStart, 0.0f, 5000.0f);
    l.environment.fogEnd = e.Positive("fogEnd", l.environment.fogEnd);
    l.environment.sun = e.Vec3("sun", l.environment.sun);
    l.environment.sunColor = glm::vec3(e.Color("sunColor", glm::vec4(l.environment.sunColor, 1)));
    l.environment.sunIntensity = e.Number("sunIntensity", l.environment.sunIntensity, 0.0f, 4.0f);
    l.environment.ambient = e.Number("ambient", l.environment.ambient, 0.0f, 2.0f);
    // The vector is the way the light travels, so y must be negative for light from above. The
    // default of -1 passes; 0, a level beam, is refused.
    if (l.environment.sun.y >= 0.0f) e.errors().Add(e.PathOf("sun"), "a direction pointing down (y below 0)",
                                                    std::to_string(l.environment.sun.y) + " for y");
  });
  // Has is asked first because operator[] on a const Json must not be given a key that is missing.
  if (r.Has("materials")) {
    r.Object("materials", [&](Reader& m) {
      // Material names are the keys of the object, chosen freely by the level, so they are taken
      // from the JSON itself. Going through m.Object still gives each material its own path in
      // error messages.
      for (auto it = json["materials"].begin(); it != json["materials"].end(); ++it) {
        m.Object(it.key().c_str(), [&](Reader& one) { l.materials[it.key()] = ReadMaterial(one); });
      }
    });
  }
  r.Each("pieces", [&](Reader& p, std::size_t) {
    // The piece is stored before its position is tested, so back() is the one just read. The list
    // is required and needs at least one entry.
    l.pieces.push_back(ReadPiece(p, kPieceTypes));
    PositionInWorld(p, "position", l.pieces.back().position);
  }, true, 1, kMaxPieces);
  r.Each("water", [&](Reader& w, std::size_t) {
    WaterData d;
    d.name = w.Text("name", "");
    d.position = w.Vec3("position", d.position, true);
    const glm::vec2 size = w.Vec2("size", d.size);
    // Vec2 does no sign check. On a bad size d keeps its positive default while the error is
    // recorded.
    if (size.x <= 0.0f || size.y <= 0.0f) w.errors().Add(w.PathOf("size"), "two sizes above 0", "a size of 0 or less");
    else d.size = size;
    d.depth = w.Positive("depth", d.depth);
    l.water.push_back(d);
  }, false, 0, kMaxPieces);
  r.Each("checkpoints", [&](Reader& c, std::size_t) {
    CheckpointData d;
    d.name = c.Text("name", "");
    d.position = c.Vec3("position", d.position, true);
    d.heading = c.Number("heading", 0.0f, -360.0f, 360.0f);
    d.size = c.Size3("size", d.size);
    l.checkpoints.push_back(d);
  }, false, 0, kMaxPieces);
  r.Each("triggers", [&](Reader& t, std::size_t) { l.triggers.push_back(ReadVolume(t)); }, false, 0, kMaxPieces);
  r.Object("path", [&](Reader& p) {
    PathData d;
    // The main path has no name field in the file. It is kept apart from `paths`, and
    // splineComputer is looked up in `paths` only, so a trigger cannot reach this one by writing
    // "main".
    d.name = "main";
    d.points = p.Points("points", 2, true, kMaxPieces);
    l.path = d;
  });
  r.Each("paths", [&](Reader& p, std::size_t) { l.paths.push_back(ReadPath(p)); }, false, 0, kMaxPieces);
  r.Each("animatedTracks", [&](Reader& a, std::size_t) {
    AnimatedTrackData d;
    // Compared with the pieces in CheckLevel rather than here, because the name may belong to a
    // stunt and the stunts are read further down.
    d.piece = a.Text("piece", "", true);
    a.Each("tweens", [&](Reader& t, std::size_t) { d.tweens.push_back(ReadTween(t)); }, true, 1);
    l.animatedTracks.push_back(d);
  }, false, 0, kMaxPieces);
  r.Object("cutscene", [&](Reader& c) {
    CutsceneData d;
    d.cameraPath = c.Points("cameraPath", 2, true);
    d.lookAt = c.Points("lookAt", 1, true);
    d.duration = c.Positive("duration", d.duration, true);
    // With 5 camera points, 1 or 5 targets are accepted, and 3 are refused because they could not
    // be paired with the points.
    if (!d.lookAt.empty() && d.lookAt.size() != 1 && d.lookAt.size() != d.cameraPath.size())
      c.errors().Add(c.PathOf("lookAt"), "one point, or one for each camera point (" +
                                             std::to_string(d.cameraPath.size()) + ")",
                     std::to_string(d.lookAt.size()) + " points");
    c.Each("events", [&](Reader& e, std::size_t) {
      CutsceneEventData ev;
      // The upper bound is the duration read above, so that field must come first. In a cutscene
      // of 5 seconds an event at 6 is refused.
      ev.time = e.Number("time", 0.0f, 0.0f, d.duration, true);
      ev.name = e.OneOf("name", {"Fade", "ShowFinish", "End"}, "End", true);
      d.events.push_back(ev);
    });
    l.cutscene = d;
  });
  r.Each("stunts", [&](Reader& p, std::size_t) { l.stunts.push_back(ReadPiece(p, kPieceTypes)); }, false, 0, kMaxPieces);
  r.Each("generators", [&](Reader& g, std::size_t) {
    GeneratorData d;
    d.name = g.Text("name", "", true);
    d.position = g.Vec3("position", d.position, true);
    d.heading = g.Number("heading", 0.0f, -360.0f, 360.0f);
    PositionInWorld(g, "position", d.position);
    // Positions of these objects are relative to the generator, so they are not held against the
    // world limit; the generator's own position is.
    g.Each("objects", [&](Reader& p, std::size_t) { d.objects.push_back(ReadPiece(p, kPieceTypes)); }, true, 1,
           kMaxPieces);
    l.generators.push_back(std::move(d));
  }, false, 0, kMaxPieces);
  r.Each("cameras", [&](Reader& c, std::size_t) {
    CameraData d;
    d.name = c.Text("name", "", true);
    d.kind = c.OneOf("kind", {"orbit", "lookAt", "zoom", "drift"}, "lookAt", true);
    d.position = c.Vec3("position", d.position, true);
    PositionInWorld(c, "position", d.position);
    d.target = c.Text("target", "player");
    // The unit depends on the kind, which therefore has to be read before: a drift counts radians
    // a second and starts from 1, other kinds start from 10. Negative values are allowed.
    d.speed = c.Number("speed", d.kind == "drift" ? 1.0f : 10.0f, -360.0f, 360.0f);
    if (d.kind == "orbit" && d.speed == 0.0f) c.errors().Add(c.PathOf("speed"), "a turn rate other than 0 (orbit)", "0");
    d.amplitude = c.Vec3("amplitude", d.amplitude);
    for (int i = 0; i < 3; ++i)
      if (std::fabs(d.amplitude[i]) > 50.0f) {
        c.errors().Add(c.PathOf("amplitude"), "speeds of at most 50 m/s each", std::to_string(d.amplitude[i]));
        // One error for the vector is enough, even if more than one axis is too fast.
        break;
      }
    d.seconds = c.Positive("seconds", d.seconds);
    if (d.seconds > 600.0f) c.errors().Add(c.PathOf("seconds"), "seconds above 0 and up to 600", std::to_string(d.seconds));
    d.fieldOfView = c.Number("fieldOfView", d.fieldOfView, 20.0f, 100.0f);
    l.cameras.push_back(std::move(d));
  }, false, 0, kMaxPieces);
  r.Each("characters", [&](Reader& c, std::size_t) {
    CharacterData d;
    d.name = c.Text("name", "", true);
    d.position = c.Vec3("position", d.position, true);
    PositionInWorld(c, "position", d.position);
    d.heading = c.Number("heading", 0.0f, -360.0f, 360.0f);
    d.color = c.Color("color", d.color);
    l.characters.push_back(d);
  }, false, 0, kMaxPieces);
  r.Object("autopilot", [&](Reader& a) {
    l.autopilot.speed = a.Positive("speed", l.autopilot.speed, false, 10.0f);
    a.Each("marks", [&](Reader& m, std::size_t) {
      AutopilotMark mark;
      // The wide range just keeps the number sane for the cast. The real bound depends on the path
      // or the checkpoints and is applied in CheckLevel.
      mark.at = static_cast<std::size_t>(m.Integer("at", 0, 0, 100000, true));
      mark.speed = m.Number("speed", 0.0f, 0.0f, 400.0f);
      mark.nitro = m.Bool("nitro", false);
      l.autopilot.marks.push_back(mark);
    });
  });
  return l;
}

// Checks what takes the whole level to decide: references between its parts, names used twice, the
// order of the medal times, and whether something catches a fall around the course. ParseContent
// calls it only after an error-free ParseLevel, so missing fields do not lead to misleading
// follow-up errors here.
void CheckLevel(const LevelData& l, ErrorList& errors) {
  // An empty name means that no material was given and is accepted.
  auto material = [&](const std::string& name, const std::string& path) {
    if (!name.empty() && !l.materials.contains(name))
      errors.Add(path, "the name of a material of this level", "\"" + name + "\"");
  };
  // One set for pieces and stunts together, because LevelData::Piece searches both by name.
  // Unnamed pieces are left out, so there may be many of them.
  std::set<std::string> names;
  auto unique = [&](const std::string& name, const std::string& path) {
    if (name.empty()) return;
    if (!names.insert(name).second) errors.Add(path, "a name no other piece of the level has", "\"" + name + "\" again");
  };
  // Builds paths such as pieces[3].changeMaterial[0].mats[1], so the message leads to the exact
  // name in the file.
  auto extras = [&](const PieceData& p, const std::string& at) {
    for (std::size_t k = 0; k < p.changeMaterial.size(); ++k)
      for (std::size_t j = 0; j < p.changeMaterial[k].size(); ++j)
        material(p.changeMaterial[k][j],
                 at + ".changeMaterial[" + std::to_string(k) + "].mats[" + std::to_string(j) + "]");
  };
  for (std::size_t i = 0; i < l.pieces.size(); ++i) {
    const std::string at = "pieces[" + std::to_string(i) + "]";
    material(l.pieces[i].material, at + ".material");
    unique(l.pieces[i].name, at + ".name");
    extras(l.pieces[i], at);
  }
  for (std::size_t i = 0; i < l.stunts.size(); ++i) {
    material(l.stunts[i].material, "stunts[" + std::to_string(i) + "].material");
    unique(l.stunts[i].name, "stunts[" + std::to_string(i) + "].name");
    extras(l.stunts[i], "stunts[" + std::to_string(i) + "]");
  }
  // Both sets have to be filled before the loop over the triggers, which looks up the names in
  // start actions in them.
  std::set<std::string> generators, cameras;
  for (std::size_t i = 0; i < l.generators.size(); ++i) {
    const std::string at = "generators[" + std::to_string(i) + "]";
    if (!generators.insert(l.generators[i].name).second)
      errors.Add(at + ".name", "a name no other generator of the level has", "\"" + l.generators[i].name + "\" again");
    for (std::size_t k = 0; k < l.generators[i].objects.size(); ++k) {
      const std::string o = at + ".objects[" + std::to_string(k) + "]";
      material(l.generators[i].objects[k].material, o + ".material");
      extras(l.generators[i].objects[k], o);
    }
  }
  for (std::size_t i = 0; i < l.cameras.size(); ++i) {
    const CameraData& c = l.cameras[i];
    const std::string at = "cameras[" + std::to_string(i) + "]";
    if (!cameras.insert(c.name).second) errors.Add(at + ".name", "a name no other camera of the level has", "\"" + c.name + "\" again");
    // Through Piece a stunt is a valid target as well. The word "player" is tested first and needs
    // no piece of that name.
    if (c.target != "player" && !l.Piece(c.target))
      errors.Add(at + ".target", "\"player\" or the name of a piece of this level", "\"" + c.target + "\"");
  }
  bool finishVolume = false;
  for (std::size_t i = 0; i < l.triggers.size(); ++i) {
    const VolumeData& v = l.triggers[i];
    const std::string at = "triggers[" + std::to_string(i) + "]";
    material(v.material, at + ".material");
    finishVolume = finishVolume || v.tag == "Finish";
    if (!v.ambiance) continue;
    const AmbianceData& a = *v.ambiance;
    for (std::size_t k = 0; k < a.objToChangeShader.size(); ++k)
      if (!l.Piece(a.objToChangeShader[k]))
        errors.Add(at + ".ambiance.objToChangeShader[" + std::to_string(k) + "]", "the name of a piece of this level",
                   "\"" + a.objToChangeShader[k] + "\"");
    for (std::size_t k = 0; k < a.transparentMat.size(); ++k)
      material(a.transparentMat[k], at + ".ambiance.transparentMat[" + std::to_string(k) + "]");
    for (std::size_t k = 0; k < a.normalMat.size(); ++k)
      material(a.normalMat[k], at + ".ambiance.normalMat[" + std::to_string(k) + "]");
    if (!a.splineComputer.empty()) {
      bool found = false;
      for (const PathData& p : l.paths) found = found || p.name == a.splineComputer;
      if (!found) errors.Add(at + ".ambiance.splineComputer", "the name of one of the level's paths",
                             "\"" + a.splineComputer + "\"");
    }
    for (std::size_t k = 0; k < a.startAction.size(); ++k) {
      const std::string& act = a.startAction[k];
      bool known = false;
      // The verbs are tried in turn, and an action that matches none of them stays unknown and is
      // refused. An animated track has no name of its own: ShowTrack names the piece it moves.
      if (auto track = StartActionName(act, "ShowTrack")) {
        for (const AnimatedTrackData& t : l.animatedTracks) known = known || t.piece == *track;
      } else if (auto generator = StartActionName(act, "ShowGenerated")) {
        known = generators.contains(*generator);
      } else if (auto camera = StartActionName(act, "ShowCamera")) {
        known = cameras.contains(*camera);
      }
      if (!known)
        errors.Add(at + ".ambiance.startAction[" + std::to_string(k) + "]",
                   "\"ShowTrack NAME\", \"ShowGenerated NAME\" or \"ShowCamera NAME\" naming an animated track, "
                   "generator or camera of this level",
                   "\"" + act + "\"");
    }
  }
  (void)finishVolume;  // the level's finish is its "finish" record; extra "Finish" volumes are allowed
  for (std::size_t i = 0; i < l.animatedTracks.size(); ++i)
    if (!l.Piece(l.animatedTracks[i].piece))
      errors.Add("animatedTracks[" + std::to_string(i) + "].piece", "the name of a piece of this level",
                 "\"" + l.animatedTracks[i].piece + "\"");
  // Skipped for a level without medals, whose times are not above 0. The comparisons are strict,
  // so gold 40 with silver 40 is refused.
  if (l.medals.gold > 0 && l.medals.silver > 0 && l.medals.bronze > 0) {
    auto text = [](double v) {
      char buf[32];
      // %g writes 45.5 where std::to_string would write 45.500000.
      std::snprintf(buf, sizeof buf, "%g", v);
      return std::string(buf);
    };
    if (!(l.medals.gold < l.medals.silver))
      errors.Add("medals.gold", "a time below silver (" + text(l.medals.silver) + ")", text(l.medals.gold));
    if (!(l.medals.silver < l.medals.bronze))
      errors.Add("medals.silver", "a time below bronze (" + text(l.medals.bronze) + ")", text(l.medals.silver));
  }
  for (std::size_t i = 0; i < l.autopilot.marks.size(); ++i) {
    // The autopilot follows the path if there is one, otherwise the checkpoints and one waypoint
    // more. With 3 checkpoints and no path there are 4 waypoints, so marks may use 0 to 3.
    const std::size_t waypoints = l.path ? l.path->points.size() : l.checkpoints.size() + 1;
    if (l.autopilot.marks[i].at >= waypoints)
      errors.Add("autopilot.marks[" + std::to_string(i) + "].at",
                 "a waypoint index below " + std::to_string(waypoints), std::to_string(l.autopilot.marks[i].at));
  }

  // Nothing may be left to fall for ever: every point of the course's ground plan, and
  // a margin round it that a vehicle thrown off can reach, must lie over water or a
  // "Fall" volume below the course.
  Box3 course;
  // Adding both corners of each piece grows a single box round the whole course. Gaps between the
  // pieces lie inside it and have to be covered too.
  for (const PieceData& p : l.pieces) {
    if (!p.solid) continue;  // scenery is not ridden on
    Box3 b = PieceBounds(p);
    if (!b.Empty()) {
      course.Add(b.lo);
      course.Add(b.hi);
    }
  }
  // With no solid piece there is no ground plan to check, and the corners used below would have no
  // meaning.
  if (course.Empty()) return;
  constexpr float kMargin = 20.0f;
  // A rectangle on the ground: x is the world's x and y is the world's z.
  struct Catch {
    glm::vec2 lo, hi;
  };
  std::vector<Catch> catches;
  // A water's position is its centre. At x 10, z 5 with size 4 by 6 it covers x 8 to 12 and z 2 to
  // 8.
  for (const WaterData& w : l.water)
    catches.push_back({glm::vec2(w.position.x, w.position.z) - w.size * 0.5f,
                       glm::vec2(w.position.x, w.position.z) + w.size * 0.5f});
  for (const VolumeData& v : l.triggers) {
    if (v.tag != "Fall") continue;
    // The volume is dressed up as a box piece so that PieceBounds can measure it, rotation
    // included, the same way as the course itself.
    PieceData box;
    box.type = "box";
    box.position = v.position;
    box.size = v.size;
    box.rotation = v.rotation;
    Box3 b = PieceBounds(box);
    catches.push_back({{b.lo.x, b.lo.z}, {b.hi.x, b.hi.z}});
  }
  const glm::vec2 lo = glm::vec2(course.lo.x, course.lo.z) - kMargin;
  const glm::vec2 hi = glm::vec2(course.hi.x, course.hi.z) + kMargin;
  // A 2 m grid, coarser on a course so large that it would take long to check.
  const float kStep = std::max(2.0f, std::max(hi.x - lo.x, hi.y - lo.y) / 400.0f);
  for (float x = lo.x; x <= hi.x; x += kStep) {
    for (float z = lo.y; z <= hi.y; z += kStep) {
      bool caught = false;
      // Edges count as inside, so two volumes that share a border leave no open line between them.
      for (const Catch& c : catches) caught = caught || (x >= c.lo.x && x <= c.hi.x && z >= c.lo.y && z <= c.hi.y);
      if (!caught) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "open ground at x %.0f, z %.0f", static_cast<double>(x), static_cast<double>(z));
        errors.Add("triggers", "water or a \"Fall\" volume under the course and 20 m round it", buf);
        // Stops at the first open point. A missing volume would otherwise give an error for each
        // grid point, thousands of them on a large course.
        return;
      }
    }
  }
}

// Reads a vehicle; fields that are not required keep the defaults of VehicleData. Whether two
// vehicles share an index is decided by the callers that see several files.
VehicleData ParseVehicle(const Json& json, ErrorList& errors) {
  VehicleData v;
  v.file = errors.file;
  Reader r(json, "", errors);
  if (!r.ok()) return v;
  Header(r, "vehicle");
  // The bound matters beyond the message: the index is later used directly as a place in the array
  // of vehicles.
  v.index = r.Integer("index", 0, 0, kVehicleCount - 1, true);
  v.name = r.Text("name", "", true);
  v.price = r.Integer("price", 0, 0, 10000000, true);
  v.immortal = r.Bool("immortal", false);
  // Required unless the vehicle is immortal, so "immortal" must be read on the line above.
  v.health = r.Integer("health", 3, 1, 10000, !v.immortal);
  v.details = r.Numbers("details", {0.5f, 0.5f, 0.5f, 0.5f}, 4, 4, 0.0f, 1.0f);
  r.Object("body", [&](Reader& b) {
    v.mass = b.Positive("mass", v.mass, true);
    v.drag = b.Number("drag", v.drag, 0.0f, 10.0f);
    v.angularDrag = b.Number("angularDrag", v.angularDrag, 0.0f, 10.0f);
    v.hullCenter = b.Vec3("hullCenter", v.hullCenter);
    v.hullSize = b.Size3("hullSize", v.hullSize);
  }, true);
  r.Object("wheelSetting", [&](Reader& w) {
    v.wheelRadius = w.Positive("Radius", v.wheelRadius, true);
    v.wheelWeight = w.Positive("Weight", v.wheelWeight, true);
    v.wheelDistance = w.Positive("Distance", v.wheelDistance, true);
    v.wheelFront = w.Vec3("front", v.wheelFront, true);
    v.wheelBack = w.Vec3("back", v.wheelBack, true);
    v.tyreWidth = w.Positive("tyreWidth", v.tyreWidth);
    // Forward is +z. The defaults, 0.75 in front and -0.75 behind, pass; wheels at the same z are
    // refused.
    if (v.wheelFront.z <= v.wheelBack.z)
      w.errors().Add(w.PathOf("front"), "a front wheel ahead of the back wheel (larger z)",
                     "z " + std::to_string(v.wheelFront.z) + " against " + std::to_string(v.wheelBack.z));
  }, true);
  r.Object("bikeSetting", [&](Reader& s) {
    v.maxWheelie = s.Number("maxWheelie", v.maxWheelie, 0.0f, 90.0f);
    v.speedWheelie = s.Number("speedWheelie", v.speedWheelie, 0.0f, 500.0f);
    v.slipBrake = s.Positive("slipBrake", v.slipBrake);
    v.springs = s.Positive("springs", v.springs, true);
    v.dampers = s.Number("dampers", v.dampers, 0.0f, 1e6f, true);
    v.bikePower = s.Positive("bikePower", v.bikePower, true);
    v.shiftPower = s.Positive("shiftPower", v.shiftPower, true);
    v.brakePower = s.Positive("brakePower", v.brakePower, true);
    v.shiftCentre = s.Vec3("shiftCentre", v.shiftCentre, true);
    v.maxSteerAngle = s.Number("maxSteerAngle", v.maxSteerAngle, 1.0f, 60.0f, true);
    v.maxTurn = s.Number("maxTurn", v.maxTurn, 0.0f, 10.0f, true);
    v.shiftDownRPM = s.Positive("shiftDownRPM", v.shiftDownRPM, true);
    v.shiftUpRPM = s.Number("shiftUpRPM", v.shiftUpRPM, 0.0f, 5500.0f, true);
    v.idleRPM = s.Positive("idleRPM", v.idleRPM);
    v.stiffness = s.Positive("stiffness", v.stiffness, true);
    v.automaticGear = s.Bool("automaticGear", true);
    v.gears = s.Numbers("gears", v.gears, 2, 12);
    v.LimitBackwardSpeed = s.Positive("LimitBackwardSpeed", v.LimitBackwardSpeed);
    v.LimitForwardSpeed = s.Positive("LimitForwardSpeed", v.LimitForwardSpeed, true);
    // Equal values are refused too. The pair can fail even if the file gives one of them wrongly
    // and the other well, so the message quotes both.
    if (v.shiftDownRPM >= v.shiftUpRPM)
      s.errors().Add(s.PathOf("shiftDownRPM"), "less than shiftUpRPM (" + std::to_string(v.shiftUpRPM) + ")",
                     std::to_string(v.shiftDownRPM));
    // The size test makes gears[0] valid, and Has makes sure that the JSON entry shown in the
    // message exists. [-10, 9, 6] is good; [9, 6] fails on its first ratio and [-10, 9, 0] on its
    // last.
    if (s.Has("gears") && v.gears.size() >= 2) {
      bool good = v.gears[0] < 0.0f;
      for (std::size_t i = 1; i < v.gears.size(); ++i) good = good && v.gears[i] > 0.0f;
      if (!good) s.errors().Add(s.PathOf("gears"), "a reverse ratio below 0 first, then forward ratios above 0",
                                Shown(&json["bikeSetting"]["gears"]));
    }
  }, true);
  r.Object("model", [&](Reader& m) {
    // Read before the parts, which take this colour when they name none of their own.
    v.bodyColor = m.Color("bodyColor", v.bodyColor);
    v.trimColor = m.Color("trimColor", v.trimColor);
    v.riderColor = m.Color("riderColor", v.riderColor);
    v.helmetColor = m.Color("helmetColor", v.helmetColor);
    v.riderSeat = m.Vec3("riderSeat", v.riderSeat, true);
    v.steerPivot = m.Vec3("steerPivot", v.steerPivot, true);
    v.cameraTarget = m.Vec3("cameraTarget", v.cameraTarget);
    m.Object("grips", [&](Reader& g) {
      v.handL = g.Vec3("handL", v.handL, true);
      v.handR = g.Vec3("handR", v.handR, true);
      v.footL = g.Vec3("footL", v.footL, true);
      v.footR = g.Vec3("footR", v.footR, true);
    }, true);
    m.Each("cameraViews", [&](Reader& c, std::size_t) {
      CameraViewData view{c.Vec3("position", {}, true), c.Rotation("rotation", {}), std::nullopt};
      // Left as nullopt when the file gives no point, which tells the view to use its rotation
      // instead.
      if (c.Has("lookAt")) view.lookAt = c.Vec3("lookAt", {});
      v.cameraViews.push_back(view);
    });
    // A vehicle without this section keeps lightBar empty and so has no bar. With it, the position
    // is required but the colour is not.
    if (m.Has("lightBar")) {
      m.Object("lightBar", [&](Reader& b) {
        v.lightBar = b.Color("color", {1, 0.2f, 0.1f, 1});
        v.lightBarPosition = b.Vec3("position", v.lightBarPosition, true);
      });
    }
    m.Each("parts", [&](Reader& p, std::size_t) {
      ModelPart part;
      part.piece = ReadPiece(p, kModelTypes);
      // ReadPiece does not read "solid" for model types and leaves it true, so it is cleared here:
      // a part is just drawn.
      part.piece.solid = false;
      // A file may attach parts to these three frames only; the "rider" and "wheel" listed at
      // ModelPart are refused.
      part.parent = p.OneOf("parent", {"root", "body", "steer"}, "body");
      part.color = p.Color("color", v.bodyColor);
      part.unlit = p.Bool("unlit", false);
      v.parts.push_back(part);
    }, true, 1);
  }, true);
  return v;
}

GameSettingsData ParseSettings(const Json& json, ErrorList& errors) {
  GameSettingsData s;
  s.file = errors.file;
  Reader r(json, "", errors);
  if (!r.ok()) return s;
  Header(r, "settings");
  r.Object("ads", [&](Reader& a) {
    s.bannerId = a.Text("banner", "", true);
    s.mediumRectangleId = a.Text("mediumRectangle", "", true);
    s.interstitialId = a.Text("interstitial", "", true);
    s.rewardedId = a.Text("rewarded", "", true);
    s.pulseGameId = a.Text("pulseGameId", "", true);
    s.pulseInterstitial = a.Text("pulseInterstitial", "", true);
    s.pulseRewarded = a.Text("pulseRewarded", "", true);
    s.testAds = a.Bool("testAds", false);
  }, true);
  r.Object("links", [&](Reader& a) {
    s.privacyUrl = a.Text("privacy", "", true);
    s.storeUrl = a.Text("store", "", true);
    for (const char* key : {"privacy", "store"}) {
      const std::string url = key == std::string("privacy") ? s.privacyUrl : s.storeUrl;
      if (!url.empty() && url.rfind("https://", 0) != 0)
        a.errors().Add(a.PathOf(key), "an https:// address", "\"" + url + "\"");
    }
  }, true);
  const std::vector<float> days = r.Numbers("dailyRewards", {}, 7, 7, 0.0f, 1000000.0f);
  // The Numbers call above is not told that the list is required, so its absence is reported here.
  if (!r.Has("dailyRewards")) errors.Add("dailyRewards", "a list of 7 numbers", "nothing");
  // The cast cuts fractions off: 150.9 becomes 150. The upper limit of 1000000 fits an int.
  for (float d : days) s.dailyRewards.push_back(static_cast<int>(d));
  s.resetPrize = r.Bool("resetPrize", true);
  // The video coin offer pays a fixed 100 (its button says so); older files may still
  // name it, with that value only.
  if (r.Has("videoCoins")) r.Integer("videoCoins", 100, 100, 100);
  // Optional: how the desktop's stand-in ad networks, device and analytics SDK behave.
  r.Skip("standIns");  // read below: its keys belong to the stand-ins
  if (auto it = json.find("standIns"); it != json.end()) {
    // The loops below expect an object, so any other value is reported and not entered.
    if (!it->is_object()) errors.Add("standIns", "an object of sections", Shown(&*it));
    else
      for (const auto& [section, values] : it->items()) {
        if (!values.is_object()) {
          errors.Add("standIns." + section, "an object of settings", Shown(&values));
          // A bad section or value is skipped by itself, so the remaining ones are still checked
          // in the same pass.
          continue;
        }
        for (const auto& [key, v] : values.items()) {
          if (v.is_array() || v.is_object()) {
            errors.Add("standIns." + section + "." + key, "a text, number or true/false", Shown(&v));
            continue;
          }
          // A string is taken as it stands, because dump would put quotes round it. Numbers and
          // booleans go through dump, so true becomes "true" and 5 becomes "5".
          std::string text = v.is_string() ? v.get<std::string>() : v.dump();
          // Check answers with an empty string when the setting is fine, otherwise with the text
          // of what it expected, which goes straight into the error.
          if (std::string err = engine::ad_settings::Check(section, key, text); !err.empty())
            errors.Add("standIns." + section + "." + key, err, Shown(&v));
          else
            s.standIns.push_back({section, key, text});
        }
      }
  }
  return s;
}

// The result holds data of use only if errors is still empty afterwards. Each early return here
// has an error behind it, so a caller that asks errors.ok() first never mistakes the empty result
// for content.
ContentFile ParseContent(const std::string& text, ErrorList& errors) {
  // Looks at the raw text before the JSON library builds anything from it.
  if (!CheckStructure(text, errors)) return {};
  Json json;
  try {
    // The last two arguments switch on exceptions, which the catch below relies on, and let the
    // files carry comments.
    json = Json::parse(text, nullptr, true, true);
  } catch (const Json::exception& e) {  // a parse error, or a number too large (out_of_range)
    const std::string what = e.what();
    // The library puts its own tag in brackets before the message. Cutting at "parse error" or
    // "number overflow" drops the tag and keeps the useful part, such as the line and column; if
    // neither is found the whole text is kept.
    auto at = what.find("parse error");
    if (at == std::string::npos) at = what.find("number overflow");
    errors.Add("", "well-formed JSON", at == std::string::npos ? what : what.substr(at));
    return {};
  }
  if (!json.is_object()) {
    errors.Add("", "an object { \"kind\": ... }", Shown(&json));
    return {};
  }
  const auto kind = json.find("kind");
  // A missing kind and one that is not a string both become "", which matches no branch and ends
  // in the error at the bottom.
  const std::string k = kind != json.end() && kind->is_string() ? kind->get<std::string>() : "";
  if (k == "level") {
    LevelData l = ParseLevel(json, errors);
    // Skipped after field errors, since references into a half-read level would be reported as
    // wrong for no good reason.
    if (errors.ok()) CheckLevel(l, errors);
    return l;
  }
  if (k == "vehicle") return ParseVehicle(json, errors);
  if (k == "settings") return ParseSettings(json, errors);
  errors.Add("kind", "one of \"level\", \"vehicle\", \"settings\"", Shown(kind == json.end() ? nullptr : &*kind));
  return {};
}

ContentFile LoadContentFile(const std::filesystem::path& file, ErrorList& errors) {
  // The parsers copy errors.file into the record, so it must be set before parsing. A name the
  // caller has put there is kept.
  if (errors.file.empty()) errors.file = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.Add("", "a readable file", "none could be opened");
    return {};
  }
  // A file over the cap is refused unread; the read stops one byte past the cap besides
  // (a file that grew meanwhile).
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Shifting by 20 turns bytes into MB of 1048576 bytes for the message. If the size cannot be
  // found out, the limit on the read below still applies.
  if (!ec && size > kMaxFileBytes) {
    errors.Add("", "a file of at most " + std::to_string(kMaxFileBytes >> 20) + " MB", std::to_string(size) + " bytes");
    return {};
  }
  // The spare byte lets the first read run into the end of the file: with 1000 bytes and room for
  // 1001 it gets 1000, the stream fails and the loop ends without growing the buffer. With an
  // unknown size it starts at 4096.
  std::string text(ec ? 4096 : static_cast<std::size_t>(size) + 1, '\0');
  std::size_t got = 0;
  while (in && got <= kMaxFileBytes) {
    // A full buffer doubles, 4096 to 8192 and so on, but never beyond one byte over the cap.
    // Reaching that byte ends the loop.
    if (got == text.size()) text.resize(std::min(text.size() * 2, kMaxFileBytes + 1));
    in.read(text.data() + got, static_cast<std::streamsize>(text.size() - got));
    // A read that hits the end still delivers what was left, so gcount is added even when the
    // stream has just failed.
    got += static_cast<std::size_t>(in.gcount());
  }
  // Cuts off the unused zero bytes, which would otherwise reach the parser as part of the text.
  text.resize(got);
  return ParseContent(text, errors);
}

}  // namespace game::content
