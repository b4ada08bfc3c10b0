#pragma once
// The game's content as read from its files: levels, vehicles and the game settings.
// docs/content-format.md describes every field, its unit and its range.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/state/best_times.h"

namespace game::content {

// Lengths are metres, angles degrees, times seconds, speeds km/h unless a field says so.

struct MaterialData {
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  std::string texture;  // "", "checker", "stripes", "asphalt"
  glm::vec2 tiling{1.0f, 1.0f};
  bool unlit = false;
  bool transparent = false;  // blended (see-through), drawn after solid objects
};

// One solid piece of a course (or of a vehicle's model, where `solid` is false).
struct PieceData {
  std::string type;  // "box", "ramp", "cylinder", "curve", "sphere", "capsule"
  std::string name;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // Euler degrees (pitch x, yaw y, roll z)
  std::string material;
  bool solid = true;
  glm::vec3 size{1.0f};  // box
  float width = 8.0f, length = 10.0f, height = 1.0f;  // ramp; height also cylinder, capsule
  float radius = 1.0f;  // cylinder, sphere, capsule; curve: radius of the centre line
  // curve: a road turning by `angle` (positive: to the right) round a centre `radius`
  // to the side, rising by `rise` and banked by `bank` (inner edge down), `thickness` deep.
  float angle = 90.0f;
  float bank = 0.0f;
  float rise = 0.0f;
  float thickness = 0.5f;
  // Level objects a course piece may carry (docs/content-format.md, "Piece extras").
  std::optional<float> moveChain;     // scrollSpeed: the texture scrolls scrollSpeed / 100 widths a second
  std::optional<float> autoDisable;   // seconds after each showing that the piece hides itself
  bool autoDisabler = false;          // destroyed by the first physical contact
  std::optional<int> blink;           // blinks when it first starts, from this counter (0: 12 blinks)
  std::vector<std::vector<std::string>> changeMaterial;  // material sets, one drawn at each showing
};

// The NAME of a start action "VERB NAME", or nullopt when the action is not `verb`'s.
std::optional<std::string> StartActionName(const std::string& action, std::string_view verb);

// Every field of the trigger volume's settings record (the course rules read them).
struct AmbianceData {
  // Actions for `activateTrack`: "ShowTrack NAME", "ShowGenerated NAME", "ShowCamera NAME".
  std::vector<std::string> startAction;
  bool booster = false, boostNDrag = false, checkPoint = false, addForce = false, sparkParticles = false,
       calculateDistance = false, camAngle = false, fixDrag = false, handleDrag = false, normalizeDrag = false,
       dragNnormal = false, switchCam = false, activateTrack = false, changeShader = false, forceStunt = false,
       targetDragNnormal = false, handleSteer = false, normalShader = false, temp = false, splinePath = false;
  float force = 0.0f;
  float dragDuration = 0.5f;
  std::vector<std::string> objToChangeShader;  // piece names
  std::vector<std::string> transparentMat;     // material names
  std::vector<std::string> normalMat;          // material names
  std::string splineComputer;                  // path name
  float angle = 0.0f;
  float targetDrag = 1.5f;
  float endPointDistance = 0.0f;
};

struct VolumeData {
  std::string name;
  std::string tag = "Untagged";  // "Untagged", "CheckPoint", "Finish", "Fall"
  glm::vec3 position{0.0f};
  glm::vec3 size{1.0f};
  glm::vec3 rotation{0.0f};
  std::optional<AmbianceData> ambiance;
  bool visible = false;  // draw a marker (boosters and pads are drawn; zones are not)
  std::string material;
};

struct WaterData {
  std::string name;
  glm::vec3 position{0.0f};  // centre of the water's surface
  glm::vec2 size{10.0f, 10.0f};  // x and z extent
  float depth = 2.0f;
};

struct CheckpointData {
  std::string name;
  glm::vec3 position{0.0f};
  float heading = 0.0f;  // degrees about y, 0 looks along +z
  glm::vec3 size{10.0f, 4.0f, 1.0f};
};

struct PathData {
  std::string name;
  std::vector<glm::vec3> points;
};

struct TweenData {
  std::string property = "position";  // "position", "rotation", "scale"
  glm::vec3 to{0.0f};                  // offset from the piece's own value (position, rotation)
  float duration = 1.0f;
  float delay = 0.0f;
  std::string loop = "none";           // "none", "pingpong", "restart"
  std::string ease = "linear";         // "linear", "inOutSine", "outQuad"
};

struct AnimatedTrackData {
  std::string piece;  // name of a piece of this level
  std::vector<TweenData> tweens;
};

struct CutsceneEventData {
  float time = 0.0f;
  std::string name;  // "Fade", "ShowFinish", "End"
};

struct CutsceneData {
  std::vector<glm::vec3> cameraPath;
  std::vector<glm::vec3> lookAt;  // one target a camera point, or a single one for all
  float duration = 5.0f;
  std::vector<CutsceneEventData> events;
};

// Hidden copies of pieces made under the generator's place when the level starts, shown
// together by an `activateTrack` volume's "ShowGenerated NAME".
struct GeneratorData {
  std::string name;
  glm::vec3 position{0.0f};
  float heading = 0.0f;
  std::vector<PieceData> objects;  // placed relative to the generator
};

// A scene camera shown by an `activateTrack` volume's "ShowCamera NAME" for `seconds`.
struct CameraData {
  std::string name;
  std::string kind = "lookAt";  // "orbit", "lookAt", "zoom", "drift"
  glm::vec3 position{0.0f};
  std::string target = "player";  // "player" or the name of a piece
  float speed = 10.0f;            // orbit: degrees a second; drift: radians a second
  glm::vec3 amplitude{0.0f};      // drift: metres a second on x, y, z
  float seconds = 4.0f;
  float fieldOfView = 55.0f;
};

// A walking figure driven by the "Horizontal" and "Vertical" input axes.
struct CharacterData {
  std::string name;
  glm::vec3 position{0.0f};
  float heading = 0.0f;
  glm::vec4 color{0.9f, 0.5f, 0.1f, 1.0f};
};

struct AutopilotMark {
  std::size_t at = 0;   // index of the waypoint from which the mark applies
  float speed = 0.0f;   // km/h, 0 keeps the previous
  bool nitro = false;
};

struct AutopilotData {
  float speed = 90.0f;  // cruising speed, km/h
  std::vector<AutopilotMark> marks;
};

struct EnvironmentData {
  glm::vec3 sky{0.62f, 0.78f, 0.95f};
  glm::vec3 fog{0.78f, 0.85f, 0.92f};
  float fogStart = 80.0f, fogEnd = 420.0f;
  glm::vec3 sun{0.4f, -1.0f, 0.6f};  // direction the light travels
  glm::vec3 sunColor{1.0f, 0.95f, 0.86f};
  float sunIntensity = 1.1f;
  float ambient = 0.6f;  // strength of the sky's and the ground's fill light
};

struct LevelData {
  std::string file;
  std::string name;
  float timeLimit = 120.0f;
  glm::vec3 start{0.0f, 1.0f, 0.0f};
  float startHeading = 0.0f;
  glm::vec3 finish{0.0f};
  float finishHeading = 0.0f;
  glm::vec3 finishSize{10.0f, 5.0f, 2.0f};
  EnvironmentData environment;
  std::map<std::string, MaterialData> materials;
  std::vector<PieceData> pieces;
  std::vector<WaterData> water;
  std::vector<CheckpointData> checkpoints;
  std::vector<VolumeData> triggers;
  std::optional<PathData> path;
  std::vector<PathData> paths;  // further named paths (path switches)
  std::vector<AnimatedTrackData> animatedTracks;
  std::optional<CutsceneData> cutscene;
  std::vector<PieceData> stunts;  // the stunt object group
  std::vector<GeneratorData> generators;
  std::vector<CameraData> cameras;
  std::vector<CharacterData> characters;
  AutopilotData autopilot;
  MedalTimes medals;  // target times, seconds; none when the level gives none

  const PieceData* Piece(const std::string& name) const;
};

struct ModelPart {
  PieceData piece;            // shape and placement; `material` unused
  std::string parent = "body";  // "root", "body", "steer", "rider", "wheel"
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  bool unlit = false;
};

struct CameraViewData {
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  std::optional<glm::vec3> lookAt;  // instead of `rotation`: the point the view looks at
};

struct VehicleData {
  std::string file;
  int index = 0;
  std::string name;
  int price = 0;
  int health = 3;
  bool immortal = false;
  std::vector<float> details;  // property bars, 0..1 each: speed, acceleration, handling, grip
  // Body
  float mass = 1000.0f, drag = 0.05f, angularDrag = 0.05f;
  glm::vec3 hullCenter{0.0f, -0.1f, 0.0f}, hullSize{0.4f, 0.8f, 1.2f};
  // WheelSetting
  float wheelRadius = 0.3f, wheelWeight = 1000.0f, wheelDistance = 0.2f;
  glm::vec3 wheelFront{0.0f, -0.6f, 0.75f}, wheelBack{0.0f, -0.6f, -0.75f};
  float tyreWidth = 0.14f;
  // BikeSetting
  float maxWheelie = 40.0f, speedWheelie = 30.0f, slipBrake = 3.0f, springs = 35000.0f, dampers = 4000.0f,
        bikePower = 120.0f, shiftPower = 150.0f, brakePower = 8000.0f;
  glm::vec3 shiftCentre{0.0f, -0.6f, 0.0f};
  float maxSteerAngle = 30.0f, maxTurn = 1.5f, shiftDownRPM = 1500.0f, shiftUpRPM = 4000.0f, idleRPM = 700.0f,
        stiffness = 1.0f;
  bool automaticGear = true;
  std::vector<float> gears{-10.0f, 9.0f, 6.0f, 4.5f, 3.0f, 2.5f};
  float LimitBackwardSpeed = 60.0f, LimitForwardSpeed = 220.0f;
  // Model
  glm::vec4 bodyColor{0.85f, 0.12f, 0.1f, 1.0f}, trimColor{0.12f, 0.12f, 0.14f, 1.0f},
      riderColor{0.15f, 0.35f, 0.85f, 1.0f}, helmetColor{0.95f, 0.95f, 0.95f, 1.0f};
  std::vector<ModelPart> parts;
  glm::vec3 riderSeat{0.0f, 0.2f, -0.25f};  // on the body
  glm::vec3 steerPivot{0.0f, 0.3f, 0.65f};
  // Hands on the bar (in the steering frame), feet on the pegs (in the body frame).
  glm::vec3 handL{-0.3f, 0.15f, -0.02f}, handR{0.3f, 0.15f, -0.02f}, footL{-0.19f, -0.3f, -0.12f},
      footR{0.19f, -0.3f, -0.12f};
  glm::vec3 cameraTarget{0.0f, 0.4f, 0.0f};
  std::vector<CameraViewData> cameraViews;
  std::optional<glm::vec4> lightBar;  // colour of an optional light bar on the body
  glm::vec3 lightBarPosition{0.0f, 0.35f, -0.6f};
};

struct GameSettingsData {
  std::string file;
  // Ad units
  std::string bannerId, mediumRectangleId, interstitialId, rewardedId;
  std::string pulseGameId, pulseInterstitial, pulseRewarded;
  // Addresses
  std::string privacyUrl, storeUrl;
  bool testAds = false;  // the networks' test ad units instead of the ones above
  // Daily reward: the amounts the seven days show (what a day pays is the game's own
  // table), and whether a missed day starts the cycle again at day 1
  std::vector<int> dailyRewards;
  bool resetPrize = true;
  // Settings of the desktop stand-ins (section "device", "admob", "pulse" or "firebase",
  // key, value as text), applied when the runtime starts; each stands on its own.
  struct StandInSetting {
    std::string section, key, value;
  };
  std::vector<StandInSetting> standIns;
};

}  // namespace game::content
