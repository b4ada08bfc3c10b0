/*
 * Steers a vehicle along waypoints and scores the ride. On each physics step the autopilot
 * advances its target waypoint, takes speed and nitro from the plan, aims at a point ahead and
 * writes steering, throttle and gear changes to the bike. One score keeper detects checkpoints,
 * falls and the finish itself and puts the vehicle back; the other watches the gameplay scene and
 * reads stunts, coins and health from the game's own state. The waypoint index otherwise only
 * moves forward, so a vehicle that has been repositioned needs a Resync.
 */
#include "game/content/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_body.h"
#include "game/content/cutscene_player.h"
#include "game/content/level_builder.h"
#include "game/content/vehicle_builder.h"
#include "game/state/coins.h"
#include "game/state/game_stat.h"
#include "game/state/store_access.h"
#include "game/vehicle/bike_control.h"
#include "game/world/player_general_script.h"

namespace game::content {

namespace {
namespace m = engine::math;
constexpr float kKmh = 3.6f;              // m/s to km/h
// A BikeControl speed of 27 is 10 m/s, or 36 km/h.
constexpr float kDisplayUnits = 2.7f;     // m/s to BikeControl's speed units

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace

void Autopilot::OnCreate() {
  bike_ = object().GetComponent<BikeControl>();
  targetSpeed = plan.speed;
}

void Autopilot::Resync() {
  if (waypoints.size() < 2) return;
  const glm::vec3 p = object().node().position();
  // Starts at 1 because next - 1 must name the start of the current segment. Height is ignored in
  // the distances. If the nearest waypoint already lies behind the vehicle, the next physics step
  // moves on past it.
  std::size_t best = 1;
  float bestD = 1e30f;
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    const float d = glm::length(Flat(waypoints[i] - p));
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  next = best;
}

void Autopilot::OnPhysicsStep() {
  BikeControl* bike = bike_.get();
  if (bike == nullptr || waypoints.size() < 2) return;
  engine::Node& n = object().node();
  const glm::vec3 pos = n.position();
  const glm::vec3 fwd = Flat(n.rotation() * glm::vec3(0, 0, 1));
  // Past a waypoint once beyond the line through it square to the segment.
  while (next + 1 < waypoints.size()) {
    const glm::vec3 seg = Flat(waypoints[next] - waypoints[next - 1]);
    // A repeated waypoint gives a zero segment and a zero dot product, so the loop steps over it.
    // The last waypoint is never passed, which keeps next a valid index.
    if (glm::dot(Flat(pos - waypoints[next]), seg) < 0.0f) break;
    ++next;
  }
  // The speed and nitro of the last mark reached.
  targetSpeed = plan.speed;
  nitro = false;
  for (const AutopilotMark& mk : plan.marks) {
    // A mark counts once its waypoint has been passed, and among those the last in list order
    // wins. A speed of 0 keeps the earlier speed, while nitro is taken from every mark: with 60
    // km/h at 0 and speed 0 with nitro at 4, next = 5 gives 60 km/h with nitro on.
    if (mk.at > next - 1) continue;
    if (mk.speed > 0.0f) targetSpeed = mk.speed;
    nitro = mk.nitro;
  }
  // Aim at a point ahead on the polyline, further at speed, and at the line itself
  // (pulling back onto it when off to a side).
  const float speed = bike->speed / kDisplayUnits;
  // Half a second of travel, kept between 5 and 18 m: 10 m at 20 m/s, and the upper limit from 36
  // m/s on.
  float look = std::clamp(speed * 0.5f, 5.0f, 18.0f);
  glm::vec3 a = waypoints[next - 1], b = waypoints[next];
  glm::vec3 seg = Flat(b - a);
  // The lower bound avoids a division by zero when both waypoints coincide.
  const float segLen = std::max(glm::length(seg), 1e-3f);
  float t = std::clamp(glm::dot(Flat(pos - a), seg) / (segLen * segLen), 0.0f, 1.0f);
  glm::vec3 aim = a + seg * t;
  std::size_t i = next;
  float left = look;
  glm::vec3 from = aim;
  // Spends the look-ahead along the segments: with 10 m to go and 4 m left on this one, the aim
  // lies 6 m into the next if that is long enough. Past the end of the route it stays on the last
  // waypoint.
  while (true) {
    const glm::vec3 to = waypoints[i];
    const float d = glm::length(Flat(to - from));
    if (d >= left || i + 1 >= waypoints.size()) {
      aim = from + (d > 1e-4f ? Flat(to - from) / d * std::min(left, d) : glm::vec3(0.0f));
      break;
    }
    left -= d;
    from = to;
    ++i;
  }
  const glm::vec3 want = Flat(aim - pos);
  // For a vehicle facing +z this is +x, so a positive error means the aim lies to the right.
  const glm::vec3 right = glm::vec3(fwd.z, 0.0f, -fwd.x);
  // The vectors need no normalising: right and fwd have the same length, and atan2 depends only on
  // the ratio and the signs.
  const float error = glm::degrees(std::atan2(glm::dot(want, right), glm::dot(want, fwd)));
  bike->controlMode = ControlMode::touch;
  // Full steering from 12 degrees off; 6 degrees gives half.
  bike->steerAmount = std::clamp(error / 12.0f, -1.0f, 1.0f);
  const float kmh = bike->speed / kDisplayUnits * kKmh;
  // From 8 km/h too slow the throttle is full. Up to 6 km/h too fast the bike keeps a light
  // throttle, which avoids flicking between gas and brake around the target. Beyond that accelBack
  // goes negative: 10 km/h over gives -0.5, and 20 or more gives -1.
  const float diff = targetSpeed - kmh;
  if (diff > 0.0f) {
    bike->accelFwd = std::clamp(diff / 8.0f, 0.15f, 1.0f);
    bike->accelBack = 0.0f;
  } else if (diff < -6.0f) {
    bike->accelFwd = 0.0f;
    bike->accelBack = std::clamp(diff / 20.0f, -1.0f, -0.2f);
  } else {
    bike->accelFwd = 0.15f;
    bike->accelBack = 0.0f;
  }
  bike->shift = nitro;
  bike->brake = false;
  // A manual gearbox: the autopilot's hand on the keys, by the same rule as the automatic one.
  if (!bike->bikeSetting.automaticGear) {
    // Gear 0 is left at once, whatever the revs; the down-shift rule needs gear 2 or higher, so it
    // never returns there.
    if (bike->currentGear == 0) bike->ShiftUp();
    else if (bike->motorRPM > bike->bikeSetting.shiftUpRPM && bike->accelFwd > 0.0f && bike->speed > 10.0f)
      bike->ShiftUp();
    else if (bike->motorRPM < bike->bikeSetting.shiftDownRPM && bike->currentGear >= 2)
      bike->ShiftDown();
  }
}

void Autopilot::Inspect(nlohmann::json& out) const {
  out["next"] = next;
  out["waypoints"] = waypoints.size();
  out["targetSpeed"] = targetSpeed;
  out["nitro"] = nitro;
}

std::string RideReport::Line() const {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-16s %s time %5.1f s  falls %d  checkpoints %d  top %3.0f km/h  nitro %.1f s",
                level.c_str(), finished ? "finished" : "NOT FINISHED", static_cast<double>(time), falls, checkpoints,
                static_cast<double>(topSpeed), static_cast<double>(nitroSeconds));
  std::string line = buf;
  // A negative count means that no course rules supplied the figures, so they are left out of the
  // line.
  if (stunts >= 0) {
    std::snprintf(buf, sizeof buf, "  stunts %d  stunt coins %d  coins %d", stunts, stuntCoins, coins);
    line += buf;
  }
  for (const glm::vec3& f : fallPlaces) {
    std::snprintf(buf, sizeof buf, "  fell at (%.0f, %.1f, %.0f)", static_cast<double>(f.x), static_cast<double>(f.y),
                  static_cast<double>(f.z));
    line += buf;
  }
  return line;
}

bool LevelRide::Inside(glm::vec3 p, glm::vec3 centre, glm::vec3 size, float heading) const {
  // Turns the offset into the box's own axes, so that plain half-size tests work for any heading.
  // For a box turned a quarter turn with size.x 10, a point 4 units off along world z is 4 along
  // the box's x and so inside in that direction.
  const glm::vec3 local = glm::inverse(m::Euler(0, heading, 0)) * (p - centre);
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f &&
         std::fabs(local.z) <= size.z * 0.5f;
}

void LevelRide::PutBack() {
  engine::Object* v = vehicle.get();
  if (v == nullptr) return;
  ++report.falls;
  // Noted before the teleport overwrites the position.
  report.fallPlaces.push_back(v->node().position());
  if (auto* rb = v->GetComponent<engine::Rigidbody>()) {
    rb->Teleport(lastPos_ + glm::vec3(0, 1.0f, 0), m::Euler(0, lastHeading_, 0));
    if (rb->body()) {
      // Without clearing both velocities the vehicle would carry the motion of its fall into the
      // new place.
      rb->body()->SetLinearVelocity(glm::vec3(0.0f));
      rb->body()->SetAngularVelocity(glm::vec3(0.0f));
    }
  }
  // Has to follow the teleport, because Resync searches from the vehicle's current position.
  if (auto* pilot = v->GetComponent<Autopilot>()) pilot->Resync();
}

void LevelRide::OnPhysicsStep() {
  engine::Object* v = vehicle.get();
  if (done || waiting || v == nullptr) return;
  // Done on the first counted step and not at creation, because StartRide fills in the level after
  // adding the component. Until a checkpoint is passed, falls lead back to the level's start.
  if (!init_) {
    init_ = true;
    lastPos_ = level.start;
    lastHeading_ = level.startHeading;
    passed_.assign(level.checkpoints.size(), false);
    // The highest water surface counts. Without water the level stays at -1e9, so the height test
    // in practice never reports a fall.
    for (const WaterData& w : level.water) seaLevel_ = std::max(seaLevel_, w.position.y);
  }
  const float dt = static_cast<float>(world().clock().fixedDeltaTime);
  report.time += dt;
  const glm::vec3 p = v->node().position();
  if (auto* bike = v->GetComponent<BikeControl>()) {
    report.topSpeed = std::max(report.topSpeed, bike->speed / kDisplayUnits * kKmh);
    if (bike->shifting) report.nitroSeconds += dt;
  }
  for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
    const CheckpointData& c = level.checkpoints[i];
    // The position marks the base of the gate, so the box is raised by half its height; it is also
    // made 1 unit deeper on each side. Each checkpoint counts once, in any order, and the latest
    // new one becomes the place to return to.
    if (!passed_[i] && Inside(p, c.position + glm::vec3(0, c.size.y * 0.5f, 0), c.size + glm::vec3(0, 0, 2), c.heading)) {
      passed_[i] = true;
      ++report.checkpoints;
      lastPos_ = c.position;
      lastHeading_ = c.heading;
    }
  }
  // Tested before the falls, so a vehicle that meets both on the same step has finished.
  if (Inside(p, level.finish + glm::vec3(0, level.finishSize.y * 0.5f, 0), level.finishSize + glm::vec3(0, 0, 2),
             level.finishHeading)) {
    report.finished = true;
    done = true;
    return;
  }
  bool fell = p.y < seaLevel_ + 0.5f;
  for (const VolumeData& t : level.triggers)
    if (t.tag == "Fall" && Inside(p, t.position, t.size, t.rotation.y)) fell = true;
  if (fell) PutBack();
  // Running out of time ends the ride with finished still false.
  if (report.time >= level.timeLimit) done = true;
}

void LevelRide::Inspect(nlohmann::json& out) const {
  out["level"] = report.level;
  out["finished"] = report.finished;
  out["time"] = report.time;
  out["falls"] = report.falls;
  out["checkpoints"] = report.checkpoints;
}

LevelRide& StartRide(engine::World& world, const LevelData& level, const VehicleData& vehicle, bool cutscene) {
  BuildEnvironment(world, level);
  engine::Object& root = world.Instantiate(LevelTemplate(level));
  engine::Object& bike = world.Instantiate(VehicleTemplate(vehicle), level.start, m::Euler(0, level.startHeading, 0));
  if (auto* control = bike.GetComponent<BikeControl>()) {
    control->SetEnabled(true);
    control->activeControl = true;
  }
  auto* content = root.GetComponent<LevelContent>();
  auto& pilot = bike.AddComponent<Autopilot>();
  pilot.waypoints = content->Waypoints();
  pilot.plan = level.autopilot;
  pilot.targetSpeed = level.autopilot.speed;
  LevelRide* ride = nullptr;
  world.Build("LevelRide", [&](engine::Object& o) {
    ride = &o.AddComponent<LevelRide>();
    ride->level = level;
    ride->vehicle = &bike;
    ride->report.level = level.name;
  });
  if (cutscene && content->cutscene) {
    // The fly-by first; the vehicle appears when it ends.
    bike.SetActive(false);
    ride->waiting = true;
    // Weak references, because the listener may run after any of these objects has gone.
    engine::WeakRef<engine::Object> cut = content->cutscene, rider = &bike;
    engine::WeakRef<LevelRide> score = ride;
    content->cutscene->GetComponent<CutscenePlayer>()->onEnd.AddListener([cut, rider, score] {
      if (cut) cut->SetActive(false);
      if (rider) rider->SetActive(true);
      if (score) score->waiting = false;
    });
    // Activated last, so the listener is in place before the cutscene can end.
    content->cutscene->SetActive(true);
  }
  return *ride;
}

RideReport RideLevel(engine::World& world, const LevelData& level, const VehicleData& vehicle) {
  LevelRide& ride = StartRide(world, level, vehicle);
  engine::WeakRef<LevelRide> ref = &ride;
  // The frame cap ends the loop even if the ride never reports done. A 60 s limit gives 3720
  // frames, the extra 120 being two seconds of slack for the ride's own time limit to act first.
  const int maxFrames = static_cast<int>(level.timeLimit * 60.0f) + 120;
  for (int i = 0; i < maxFrames && ref && !ref->done; ++i) world.Frame(1.0 / 60.0);
  return ref ? ref->report : RideReport{};
}

}  // namespace game::content

namespace game::content {

void AutopilotDemo::OnFrame() {
  if (done) return;
  const float dt = static_cast<float>(world().clock().deltaTime);
  // Looked up again only after a reload took the old ones away.
  if (!level_) level_ = world().FindComponent<LevelContent>();
  if (!bike_) bike_ = world().FindComponent<BikeControl>();
  LevelContent* level = level_.get();
  BikeControl* bike = bike_.get();
  if (!level || !bike || !bike->activeControl) return;
  // A different vehicle, as after a scene reload, restarts the countdown and the score.
  if (vehicle_.get() != &bike->object()) {
    vehicle_ = &bike->object();
    waited_ = 0.0f;
    driving_ = false;
    report = RideReport{};
    report.level = level->data.name;
  }
  waited_ += dt;
  if (!driving_) {
    if (waited_ < countdown) return;
    auto& pilot = bike->object().AddComponent<Autopilot>();
    pilot.waypoints = level->Waypoints();
    pilot.plan = level->data.autopilot;
    pilot.Resync();
    driving_ = true;
    // Baselines for Settle, taken when driving begins so that earlier coins and lost health don't
    // count.
    coinsAtStart_ = ReadCoins(Store(world()));
    if (auto* rules = bike->object().GetComponent<PlayerGeneralScript>()) healthAtStart_ = rules->health;
  }
  report.time += dt;
  report.topSpeed = std::max(report.topSpeed, bike->speed / kDisplayUnits * kKmh);
  const glm::vec3 p = bike->object().node().position();
  const LevelData& d = level->data;
  // The same test as LevelRide's finish: the box stands on its base and reaches 1 unit further
  // along its depth on each side.
  const glm::vec3 local = glm::inverse(m::Euler(0, d.finishHeading, 0)) *
                          (p - d.finish - glm::vec3(0, d.finishSize.y * 0.5f, 0));
  if (std::fabs(local.x) <= d.finishSize.x * 0.5f && std::fabs(local.y) <= d.finishSize.y * 0.5f &&
      std::fabs(local.z) <= d.finishSize.z * 0.5f + 1.0f) {
    report.finished = true;
    done = true;
  }
  // Put back after a fall: ride on from the nearest waypoint.
  if (auto* pilot = bike->object().GetComponent<Autopilot>(); pilot && p.y < -5.0f) pilot->Resync();
}

void AutopilotDemo::Settle() {
  engine::Object* v = vehicle_.get();
  auto* rules = v ? v->GetComponent<PlayerGeneralScript>() : nullptr;
  // Without the vehicle or its rules the report keeps its -1 entries for unknown.
  if (!rules) return;
  report.stunts = rules->stuntPoses();
  report.coins = ReadCoins(Store(world())) - coinsAtStart_;
  const int level = GameStat::instance ? GameStat::instance->levelId : 0;
  // A finish also pays 350 times the level number counted from one, which is taken off: with
  // levelId 2 and 1300 coins gained, 1050 belong to the finish and 250 to stunts.
  report.stuntCoins = report.finished ? report.coins - 350 * (level + 1) : report.coins;
  // Clamped, so health gained during the run can't give a negative count.
  report.falls = std::max(0, healthAtStart_ - rules->health);  // each fall costs one unit
}

AutopilotDemo& StartAutopilotDemo(engine::World& world) {
  AutopilotDemo* demo = nullptr;
  engine::Object& o = world.Build("AutopilotDemo", [&](engine::Object& obj) { demo = &obj.AddComponent<AutopilotDemo>(); });
  o.KeepAcrossLoads();
  return *demo;
}

}  // namespace game::content
