/*
 * Checks a bike's effects (brake lights, wheel sound and dust, axles, engine mix, impact, nitro),
 * then the skid mark mesh, a flashing light bar, the vehicle switch and a mirror look-at. The bike
 * tests share a fixture that spawns a bike on the test track and lets it settle. Some write speed,
 * accel or brake straight into BikeControl and call one BikeEffects method with no frame between,
 * which isolates a single rule. Others set the throttle and step the world, so physics, control
 * and effects must agree. Most skid mark tests add sections by hand, run a frame and read back the
 * mesh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/fx/particle_emitter.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light_component.h"
#include "game/scenes/test_track.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_effects.h"
#include "game/vehicle/bike_switch.h"
#include "game/vehicle/bike_template.h"
#include "game/vehicle/police_lights.h"
#include "game/vehicle/skidmarks.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

// Seconds per step. Fifty steps make one simulated second, so the counts below read as times: 250
// steps are 5 s. The fade expected in the surface test, dt × 10 = 0.2, depends on this value too.
constexpr double kStep = 0.02;

// The pointers belong to the world built for the running test and are good only as long as it
// lives. Index 0 is the front wheel and 1 the rear, in wheels as well as in Particle and
// wheelSound.
class BikeEffectsTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    BuildTestTrackCourse(world());
    bikeObject = &SpawnTestBike(world());
    bike = bikeObject->GetComponent<BikeControl>();
    effects = bikeObject->GetComponent<BikeEffects>();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use both pointers
    // without checking them again.
    ASSERT_NE(bike, nullptr);
    ASSERT_NE(effects, nullptr);
    bike->controlMode = ControlMode::touch;
    bike->HandleBikeSounds(false);
    Steps(50);  // settle on the wheels
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world().Frame(kStep);
  }
  WheelComponent& Rear() { return bike->wheels[1]; }
  WheelComponent& Front() { return bike->wheels[0]; }
  // Reads the tag of whatever lies under the rear wheel, so that a test can write a surface row
  // bound to match it. A wheel in the air fails the expectation but still returns; a hit without a
  // collider gives an empty tag.
  std::string GroundTag() {
    engine::WheelHit hit;
    EXPECT_TRUE(Rear().collider->wheel()->GetGroundHit(hit));
    return hit.collider ? hit.collider->Tag() : "";
  }
  float BrakeLight() {
    return bike->bikeLights.brakeLights.at(0)->GetComponentInChildren<engine::LightComponent>(true)->intensity;
  }
  // Null while Particle[i] is empty. WheelContact makes the effect, so a test either calls that
  // first or checks the result.
  engine::ParticleEmitter* WheelEmitter(std::size_t i) {
    return bike->Particle[i] ? bike->Particle[i]->GetComponent<engine::ParticleEmitter>() : nullptr;
  }
  engine::Object* bikeObject = nullptr;
  BikeControl* bike = nullptr;
  BikeEffects* effects = nullptr;
};

TEST_F(BikeEffectsTest, BrakeLightsAimAtEightWhenBrakingOrAlmostStopped) {
  struct Case {
    float speed, accel, target;
  } cases[] = {
      {0.5f, 0.0f, 8.0f},   // stopped: full brake lights without braking
      {0.5f, 1.0f, 8.0f},   // still below speed 1 while pulling away
      {20.0f, -0.6f, 8.0f}, // braking
      {20.0f, 1.0f, 0.0f},  // riding
      {20.0f, 0.0f, 0.0f},  // coasting
  };
  for (const Case& c : cases) {
    auto* light = bike->bikeLights.brakeLights[0]->GetComponentInChildren<engine::LightComponent>(true);
    // Halfway between the two targets, so one call shows the direction as well as the rate: a
    // tenth of the gap gives 4 + (8 − 4) × 0.1 = 4.4 on the way to 8, and 3.6 on the way to 0.
    light->intensity = 4.0f;
    bike->speed = c.speed;
    bike->accel = c.accel;
    effects->BrakeLights();
    EXPECT_NEAR(light->intensity, 4.0f + (c.target - 4.0f) * 0.1f, 1e-4f) << c.speed << " " << c.accel;
    // Each call leaves 0.9 of the gap. After 121 calls in all, the starting gap of 4 has shrunk to
    // about 0.00001, well within the tolerance of 0.01.
    for (int i = 0; i < 120; ++i) effects->BrakeLights();
    EXPECT_NEAR(light->intensity, c.target, 0.01f) << c.speed << " " << c.accel;
  }
}

TEST_F(BikeEffectsTest, AStandingBikeShowsItsBrakeLightsInTheRide) {
  Steps(60);
  // The light closes a share of the remaining gap at a time and so creeps up on 8; the bound sits
  // just below the target instead of on it.
  EXPECT_GT(BrakeLight(), 7.9f);
  bike->accelFwd = 1.0f;
  Steps(250);  // well under way
  ASSERT_GT(bike->speed, 20.0f);
  EXPECT_LT(BrakeLight(), 0.1f);
}

// The surface rules, on the rear and front wheels of a bike standing on the track (no
// sideways slip), with the speed and brake of each case.
TEST_F(BikeEffectsTest, SurfacesPickSoundColourAndEmission) {
  const std::string tag = GroundTag();
  auto brakeClip = engine::AudioClip::FromFloat("brake", 1, 44100, {0.1f, 0.2f});
  auto groundClip = engine::AudioClip::FromFloat("ground", 1, 44100, {0.1f, 0.2f});
  const glm::vec4 dirtColor{0.5f, 0.4f, 0.3f, 1.0f};
  struct Case {
    const char* what;
    bool grounded, brake, front;
    float speed, accel;
    bool emitting;
    float volume;  // < 0: untouched (the source keeps 0.3)
    const char* clip;
  } cases[] = {
      {"loose ground at speed throws material", true, false, false, 6.0f, 1.0f, true, 0.5f, "ground"},
      {"loose ground, front wheel", true, false, true, 6.0f, 1.0f, true, 0.5f, "ground"},
      {"loose ground too slow", true, false, false, 4.0f, 1.0f, false, 0.3f * 0.8f, "ground"},
      {"loose ground while braking: the brake rule", true, true, false, 6.0f, 0.0f, true, 0.1f, "brake"},
      {"tarmac at speed stays clean", false, false, false, 30.0f, 1.0f, false, 0.3f * 0.8f, "ground"},
      {"tarmac, braking rear wheel", false, true, false, 30.0f, 0.0f, true, 0.5f, "brake"},
      {"tarmac, braking front wheel without reverse", false, true, true, 30.0f, 0.0f, false, -1.0f, "brake"},
      {"tarmac, braking front wheel in reverse", false, true, true, 30.0f, -1.0f, true, 0.5f, "brake"},
  };
  for (const Case& c : cases) {
    // A single row under the tag that is really beneath the bike, so it must match, and its flag
    // alone decides whether the same track counts as loose ground or tarmac. The front wheel uses
    // the tag read at the rear one, so both have to stand on the same surface.
    bike->bikeSetting.hitGround = {{tag, c.grounded, brakeClip, groundClip, dirtColor}};
    WheelComponent& w = c.front ? Front() : Rear();
    const std::size_t index = c.front ? 0 : 1;
    effects->WheelContact(w, true);  // makes the effect
    engine::ParticleEmitter* e = WheelEmitter(index);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_EQ(bike->Particle[index]->name, "WheelParticle");
    EXPECT_EQ(bike->Particle[index]->parent(), bikeObject);
    auto& sound = effects->wheelSound[index];
    ASSERT_TRUE(sound);
    // Cases share the wheels' sources and emitters. Play state, clip, volume and colour are reset
    // here because a value left by an earlier case, or by the call above, could otherwise pass for
    // the result of this one.
    sound->Stop();
    sound->SetClip(nullptr);
    sound->SetVolume(0.3f);
    e->Stop();
    e->startColor = glm::vec4(1.0f);
    bike->speed = c.speed;
    bike->brake = c.brake;
    bike->accel = c.accel;
    // The step's rate: dt × 10 = 0.2 of the way down where the volume fades.
    effects->WheelContact(w, true);
    // Where nothing is thrown up the volume fades: 0.3 × (1 − 0.2) = 0.24. The braking front wheel
    // without reverse is the odd one out: it neither emits nor fades, yet it still receives the
    // brake clip and the colour.
    EXPECT_EQ(e->isPlaying(), c.emitting) << c.what;
    if (c.volume >= 0.0f) EXPECT_NEAR(sound->Volume(), c.volume, 1e-4f) << c.what;
    else EXPECT_FLOAT_EQ(sound->Volume(), 0.3f) << c.what;
    ASSERT_TRUE(sound->Clip()) << c.what;
    EXPECT_EQ(sound->Clip()->Name(), c.clip) << c.what;
    EXPECT_EQ(e->startColor, dirtColor) << c.what;
  }
}

TEST_F(BikeEffectsTest, AnUnmatchedTagChangesNeitherClipNorColour) {
  auto keep = engine::AudioClip::FromFloat("keep", 1, 44100, {0.1f, 0.2f});
  auto other = engine::AudioClip::FromFloat("other", 1, 44100, {0.1f, 0.2f});
  // The row differs from the values set below in both clip and colour, so applying it by mistake
  // would show up in either check.
  bike->bikeSetting.hitGround = {{"no such surface", true, other, other, {0, 1, 0, 1}}};
  effects->WheelContact(Rear(), true);
  engine::ParticleEmitter* e = WheelEmitter(1);
  ASSERT_NE(e, nullptr);
  auto& sound = effects->wheelSound[1];
  sound->SetClip(keep);
  e->startColor = {0.2f, 0.3f, 0.4f, 1.0f};
  // Tried without and with the brake, since a matching row supplies a different clip for each.
  for (bool brake : {false, true}) {
    bike->brake = brake;
    bike->speed = 30.0f;
    effects->WheelContact(Rear(), true);
    ASSERT_TRUE(sound->Clip());
    EXPECT_EQ(sound->Clip()->Name(), "keep");
    EXPECT_EQ(e->startColor, glm::vec4(0.2f, 0.3f, 0.4f, 1.0f));
  }
}

TEST_F(BikeEffectsTest, AWheelOffTheGroundStopsEmittingAndItsAxleHangsDown) {
  bike->brake = true;
  bike->speed = 30.0f;
  effects->WheelContact(Rear(), true);
  // The emitter has to be running at this point, or finding it stopped after the next call would
  // prove nothing.
  ASSERT_TRUE(WheelEmitter(1)->isPlaying());
  effects->WheelContact(Rear(), false);
  EXPECT_FALSE(WheelEmitter(1)->isPlaying());
  // Full extension: the axle's starting height less the suspension's Distance, which is also the
  // lowest height allowed in the test below.
  const float hang = Rear().startPos.y - bike->bikeWheels.setting.Distance;
  EXPECT_FLOAT_EQ(Rear().axle->node().localPosition().y, hang);
  EXPECT_FLOAT_EQ(Rear().wheel->node().localPosition().y, hang);  // the visible wheel goes with it
}

// On the ground the axle puts the visible wheel on the contact: the tyre's bottom meets
// the road, within the suspension's travel.
TEST_F(BikeEffectsTest, AxlesFollowTheSuspension) {
  Steps(20);
  for (WheelComponent* w : {&Front(), &Rear()}) {
    engine::WheelHit hit;
    ASSERT_TRUE(w->collider->wheel()->GetGroundHit(hit));
    const float y = w->axle->node().localPosition().y;
    // Travel runs Distance either way from the starting height; the 1e-5 only absorbs float
    // rounding.
    EXPECT_GE(y, w->startPos.y - bike->bikeWheels.setting.Distance - 1e-5f);
    EXPECT_LE(y, w->startPos.y + bike->bikeWheels.setting.Distance + 1e-5f);
    // The offset from contact point to wheel centre is measured along the bike's own up axis, not
    // the world's, so a pitched or leaning bike does not distort it. Taking off the radius leaves
    // 0 when the tyre just touches.
    const float gap = glm::dot(w->wheel->node().position() - hit.point, bikeObject->node().TransformDirection({0, 1, 0})) -
                      w->collider->wheel()->Radius();
    EXPECT_NEAR(gap, 0.0f, 0.02f);
  }
  // Lifted off the ground, both hang at full extension.
  bikeObject->GetComponent<engine::Rigidbody>()->Teleport(bikeObject->node().position() + glm::vec3(0, 5, 0),
                                                          bikeObject->node().rotation());
  // Two steps are 0.04 s, enough for the wheels to lose contact but far too short for the bike to
  // fall back five units.
  Steps(2);
  for (WheelComponent* w : {&Front(), &Rear()})
    EXPECT_FLOAT_EQ(w->axle->node().localPosition().y, w->startPos.y - bike->bikeWheels.setting.Distance);
}

TEST_F(BikeEffectsTest, AGearChangeSilencesTheHighLayerWhileShiftTimeRunsDown) {
  auto& high = bike->bikeSounds.HighEngine;
  ASSERT_TRUE(high);
  // An up-shift starts shiftTime at 1 and a down-shift at 2. The step counts fit a countdown of
  // about 0.1 a call, stopping one call short of its end: 9 of 10 and 19 of 20. A change to that
  // rate has to change these counts.
  for (auto [up, silentSteps] : {std::pair{true, 9}, std::pair{false, 19}}) {
    // Second gear leaves a gear to move to on either side.
    bike->currentGear = 2;
    bike->motorRPM = 3000.0f;
    bike->accel = 1.0f;
    bike->shiftDelay = 0.0f;
    // Raised to full volume in each pass, so that the fade has somewhere to fall from whatever the
    // pass before left behind.
    high->SetVolume(1.0f);
    if (up) bike->ShiftUp();
    else bike->ShiftDown();
    EXPECT_FLOAT_EQ(bike->shiftTime, up ? 1.0f : 2.0f);
    float last = high->Volume();
    for (int i = 0; i < silentSteps; ++i) {
      effects->EngineSound();
      // Strictly lower on each call, so a fade that reached zero early and stayed there would fail
      // here as well.
      EXPECT_LT(high->Volume(), last) << "step " << i;
      last = high->Volume();
    }
    // Three more calls carry the countdown past its end. It must stop at exactly 0, not run
    // negative, and the high layer must already be rising again.
    for (int i = 0; i < 3; ++i) effects->EngineSound();
    EXPECT_EQ(bike->shiftTime, 0.0f);
    EXPECT_GT(high->Volume(), last) << (up ? "up" : "down");
    EXPECT_FLOAT_EQ(high->Pitch(), bike->Pitch);
  }
}

TEST_F(BikeEffectsTest, IdleAndNeutralMixFavourTheIdleLayer) {
  auto& s = bike->bikeSounds;
  for (int gear : {0, 1}) {
    bike->currentGear = gear;
    bike->motorRPM = gear == 0 ? 3000.0f : 0.0f;  // gear 0, or a pitch of exactly 1
    // The three volumes ease towards their targets, so the loop runs long enough for them to
    // converge from whatever mix they held before.
    for (int i = 0; i < 200; ++i) effects->EngineSound();
    EXPECT_NEAR(s.IdleEngine->Volume(), 1.0f, 1e-3f);
    EXPECT_NEAR(s.LowEngine->Volume(), 0.5f, 1e-3f);
    EXPECT_NEAR(s.HighEngine->Volume(), 0.0f, 1e-3f);
  }
}

// The scripted run the audio recording is made of: full throttle from rest down the
// test track's straight (the wall at its end comes after step 400). The engine note
// climbs in each gear and falls after each up-shift from the third gear on (into the
// second the rear tyre is still spinning up and carries the revs through).
TEST_F(BikeEffectsTest, ThePitchRisesInEachGearAndDropsAtEachShift) {
  bike->accelFwd = 1.0f;
  std::vector<float> pitch;
  std::vector<int> gear;
  for (int i = 0; i < 380; ++i) {
    // One step per sample, so pitch[i] and gear[i] describe the same moment and pitch[i − 1] is
    // the note just before a shift found at i.
    Steps(1);
    pitch.push_back(bike->bikeSounds.HighEngine->Pitch());
    gear.push_back(bike->currentGear);
  }
  int shifts = 0;
  // Leaves room for the 40 samples (0.8 s) searched after each shift. With 380 samples the last
  // index looked at is 339, and a later shift is not judged.
  for (std::size_t i = 1; i + 40 < pitch.size(); ++i) {
    if (gear[i] <= gear[i - 1] || gear[i] < 3) continue;
    ++shifts;
    // The note may take a few steps to fall, so the lowest value in the window is compared and not
    // the first one after the shift.
    const float low = *std::min_element(pitch.begin() + static_cast<long>(i), pitch.begin() + static_cast<long>(i) + 40);
    EXPECT_LT(low, pitch[i - 1] - 0.05f) << "shift to gear " << gear[i] << " at step " << i;
  }
  // Guards against an empty pass: with no shifts found, the loop above would have checked nothing.
  EXPECT_GE(shifts, 2);
  // Compares the last sample, 379, with one 79 steps or 1.58 s earlier.
  EXPECT_GT(pitch.back(), pitch[300]);  // climbing again in the top gear reached
}

TEST_F(BikeEffectsTest, HittingTheWallPlaysTheImpact) {
  auto& crash = bike->bikeSounds.lowCrash;
  // Settling onto the wheels in SetUp must not count as an impact, or the loop below would end
  // with its first step.
  ASSERT_FALSE(crash->IsPlaying());
  bike->accelFwd = 1.0f;
  bool played = false;
  // Stops at the first step on which the clip is heard, so the position read afterwards is that of
  // the impact. The limit of 600 steps is 12 s.
  for (int i = 0; i < 600 && !played; ++i) {
    Steps(1);
    played = crash->IsPlaying();
  }
  EXPECT_TRUE(played);
  EXPECT_GT(bikeObject->node().position().z, 170.0f);  // at the wall, not before
}

TEST_F(BikeEffectsTest, NitroHissAndBoostEmittersFollowTheBoost) {
  auto* e1 = bike->bikeParticles.shiftParticle1->GetComponent<engine::ParticleEmitter>();
  auto* e2 = bike->bikeParticles.shiftParticle2->GetComponent<engine::ParticleEmitter>();
  auto& hiss = bike->bikeSounds.nitro;
  bike->powerShift = 80.0f;
  // Volume and emission rates ease in, so they are given 50 calls to come close to 1 and 50.
  for (int i = 0; i < 50; ++i) effects->NitroEffects(true);
  EXPECT_TRUE(hiss->IsPlaying());
  EXPECT_NEAR(hiss->Volume(), 1.0f, 1e-3f);
  EXPECT_NEAR(e1->emissionRate, 50.0f, 0.1f);
  EXPECT_NEAR(e2->emissionRate, 50.0f, 0.1f);
  bike->powerShift = 0.0f;  // charge spent: the emitters die down while it fires on
  // The hiss has to hold near 1 throughout these calls although the charge is gone; had it faded
  // here, the 24 calls below would already have silenced it.
  for (int i = 0; i < 50; ++i) effects->NitroEffects(true);
  EXPECT_LT(e1->emissionRate, 0.1f);
  // From 1 the hiss drops to 1 − 24 × 0.04 = 0.04 and still plays. The 25th call brings it to
  // about zero, and the 26th leaves room for rounding before it must have stopped.
  for (int i = 0; i < 24; ++i) effects->NitroEffects(false);  // 0.04 a step
  EXPECT_TRUE(hiss->IsPlaying());
  for (int i = 0; i < 2; ++i) effects->NitroEffects(false);
  EXPECT_FALSE(hiss->IsPlaying());
}

TEST_F(BikeEffectsTest, AHardSlideLeavesAMarkAndDust) {
  bike->accelFwd = 1.0f;
  // Four seconds of full throttle build up the speed that the braking and full steering below turn
  // into a slide.
  Steps(200);
  ASSERT_GT(bike->speed, 30.0f);
  bike->accelFwd = 0.0f;
  bike->accelBack = -1.0f;
  bike->steerAmount = 1.0f;
  int emitting = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    // The null check matters because the rear effect may not exist yet at this step.
    if (WheelEmitter(1) && WheelEmitter(1)->isPlaying()) ++emitting;
  }
  Skidmarks* marks = Skidmarks::Find(world());
  ASSERT_NE(marks, nullptr);
  EXPECT_GT(marks->numMarks, 5);
  EXPECT_GT(marks->mesh().mesh.positions.size(), 0u);
  EXPECT_GT(emitting, 3);
}

// --- skid marks ----------------------------------------------------------------------

class SkidmarksTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    // The callback receives the new object and stores the component, so marks is set before a test
    // body starts.
    world().Build("Skidmarks", [&](engine::Object& o) { marks = &o.AddComponent<Skidmarks>(); });
  }
  // A straight mark of n sections along +z, 0.1 apart.
  int Mark(int n, float x = 0.0f, int last = -1) {
    // AddSkidMark returns the index of the new section, which goes back in as the one the next
    // section continues; −1 begins a new mark. Mark(3) on an empty object gives sections 0, 1 and
    // 2 linked to −1, 0 and 1.
    for (int i = 0; i < n; ++i) last = marks->AddSkidMark({x, 0, 0.1f * static_cast<float>(i)}, {0, 1, 0}, 0.8f, last);
    return last;
  }
  Skidmarks* marks = nullptr;
};

TEST_F(SkidmarksTest, ASectionStoresItsPlaceLiftedAndItsEdges) {
  EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, -0.1f, -1), -1);  // nothing added
  EXPECT_EQ(marks->numMarks, 0);
  const int a = marks->AddSkidMark({1, 0, 2}, {0, 1, 0}, 1.7f, -1);
  const int b = marks->AddSkidMark({1, 0, 3}, {0, 1, 0}, 0.5f, a);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  const markSection& s0 = marks->skidmarks[0];
  const markSection& s1 = marks->skidmarks[1];
  // Stored 0.02 along the normal above the point given, so the mark does not lie in the surface
  // itself.
  EXPECT_EQ(s0.pos, glm::vec3(1, 0.02f, 2));
  EXPECT_FLOAT_EQ(s0.intensity, 1.0f);  // clamped
  EXPECT_EQ(s1.lastIndex, 0);
  // x = normalize(cross(forward, up)): the edges lie across the mark, markWidth apart.
  const glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)));
  // Here x is (−1, 0, 0), so with half a width of 0.1375 the left edge of s1 is at (0.8625, 0.02,
  // 3) and the right one at (1.1375, 0.02, 3).
  EXPECT_NEAR(glm::distance(s1.posl, s1.pos + x * 0.1375f), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(s1.posr, s1.pos - x * 0.1375f), 0.0f, 1e-5f);
  EXPECT_EQ(s1.tangent, glm::vec4(x, 1.0f));
  // The start of the mark takes the same edges: the first quad has no length.
  EXPECT_EQ(s0.posl, s1.posl);
  EXPECT_EQ(s0.posr, s1.posr);
  EXPECT_EQ(s0.tangent, s1.tangent);
}

TEST_F(SkidmarksTest, TheMeshHasOneQuadPerContinuedSection) {
  Mark(3);
  world().Frame(1.0 / 60);
  const SkidMesh& m = marks->mesh();
  // The start of a mark has nothing to join to, so three sections give two quads of four vertices.
  // Each quad lists the left and right edge of the section before, then those of its own.
  ASSERT_EQ(m.mesh.positions.size(), 8u);  // sections 1 and 2
  const auto& s = marks->skidmarks;
  EXPECT_EQ(m.mesh.positions[0], s[0].posl);
  EXPECT_EQ(m.mesh.positions[1], s[0].posr);
  EXPECT_EQ(m.mesh.positions[2], s[1].posl);
  EXPECT_EQ(m.mesh.positions[3], s[1].posr);
  // The colour is black and the section's intensity travels in alpha.
  EXPECT_EQ(m.mesh.colors[0], glm::vec4(0, 0, 0, 0.8f));
  EXPECT_EQ(m.tangents[2], s[1].tangent);
  EXPECT_EQ(m.mesh.uvs[3], glm::vec2(1, 1));
  // Two triangles over vertices 0 to 3 that share the diagonal from 1 to 2. The next quad repeats
  // the pattern from vertex 4, as indices[6] shows.
  const std::vector<std::uint32_t> first{0, 2, 1, 2, 3, 1};
  EXPECT_EQ(std::vector<std::uint32_t>(m.mesh.indices.begin(), m.mesh.indices.begin() + 6), first);
  EXPECT_EQ(m.mesh.indices[6], 4u);
  // Building the mesh clears the flag.
  EXPECT_FALSE(marks->updated);
}

TEST_F(SkidmarksTest, AfterAFullRingTheOldestAreOverwrittenAndTheirSuccessorsNotDrawn) {
  // The numbers in this test are worked out for this ring size, so it ends at once if the size
  // differs.
  ASSERT_EQ(marks->maxMarks, 1024);
  int last = Mark(1024);  // one long mark along z, sections 0.1 apart
  world().Frame(1.0 / 60);
  // Drawn: sections continuing one above numMarks − maxMarks = 0, so 2..1023.
  EXPECT_EQ(marks->mesh().mesh.positions.size(), 1022u * 4);
  // Ten more sections overwrite slots 0..9, continuing the mark.
  for (int i = 0; i < 10; ++i) last = marks->AddSkidMark({0, 0, 102.4f + 0.1f * i}, {0, 1, 0}, 0.8f, last);
  // The returned index keeps counting past the ring size; the slot is the index modulo 1024, so
  // section 1033 lies in slot 9.
  EXPECT_EQ(last, 1033);
  EXPECT_EQ(marks->numMarks, 1034);
  EXPECT_EQ(marks->skidmarks[9].lastIndex, 1032);
  EXPECT_EQ(marks->skidmarks[10].lastIndex, 9);  // its predecessor's slot now holds section 1033
  world().Frame(1.0 / 60);
  // Sections 12..1033 are drawn; 10 and 11 (continuing 9 and 10) are not.
  const SkidMesh& m = marks->mesh();
  // The limit is now 1034 − 1024 = 10, and a section is drawn only if its lastIndex is above it:
  // 12 to 1033, again 1022 quads. Without that limit, section 10 would be joined to section 1033,
  // some 102 units away.
  ASSERT_EQ(m.mesh.positions.size(), 1022u * 4);
  // Every quad joins neighbours: none reaches from an overwritten slot's new section
  // back to the mark's start.
  for (std::size_t q = 0; q < m.mesh.positions.size() / 4; ++q)
    ASSERT_LT(glm::distance(m.mesh.positions[q * 4], m.mesh.positions[q * 4 + 2]), 0.15f) << "quad " << q;
}

TEST_F(SkidmarksTest, AMarkEndsAndANewOneStartsWithAZeroLengthQuad) {
  // Four linked sections, 0 to 3. The next two become 4 and 5 and form a mark of their own.
  int last = Mark(4);
  last = -1;  // the slide dropped below the threshold for a step
  last = marks->AddSkidMark({2, 0, 5}, {0, 1, 0}, 0.6f, last);
  last = marks->AddSkidMark({2, 0, 5.2f}, {0, 1, 0}, 0.6f, last);
  world().Frame(1.0 / 60);
  const SkidMesh& m = marks->mesh();
  // Here the ring limit is 6 − 1024, far below zero, so section 1 is drawn too although it
  // continues section 0.
  ASSERT_EQ(m.mesh.positions.size(), 4u * 4);  // 3 quads of the first mark, 1 of the second
  // No quad bridges the gap between the marks.
  for (std::size_t q = 0; q < 4; ++q)
    EXPECT_LT(glm::distance(m.mesh.positions[q * 4], m.mesh.positions[q * 4 + 2]), 0.25f);
  // The new mark's first quad: its start edge is its own second section's edge, so the
  // quad has no length and begins exactly where the second section is.
  const markSection& start = marks->skidmarks[4];
  const markSection& next = marks->skidmarks[5];
  EXPECT_EQ(start.lastIndex, -1);
  EXPECT_EQ(start.posl, next.posl);
  // Vertices 12 to 15 form the fourth quad, with 12 and 14 as the left edges of its two ends.
  EXPECT_EQ(m.mesh.positions[12], next.posl);
  EXPECT_EQ(m.mesh.positions[14], next.posl);
}

TEST_F(SkidmarksTest, ASectionOnTheSpotKeepsTheMeshFinite) {
  int last = Mark(2);
  // With no distance between the two sections there is no direction to normalise, and a plain
  // division by the length would put NaN into the edges.
  last = marks->AddSkidMark({0, 0, 0.1f}, {0, 1, 0}, 0.5f, last);  // same place as the one before
  world().Frame(1.0 / 60);
  // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all three.
  for (const glm::vec3& p : marks->mesh().mesh.positions) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
  EXPECT_EQ(engine::ValidateMesh(marks->mesh().mesh), "");
}

TEST_F(SkidmarksTest, EmittersWithoutASkidmarksObjectSayTheyDrawNothing) {
  marks->object().Destroy();
  world().Frame(1.0 / 60);
  // No frame runs between this build and the log check, so the message has to come from adding the
  // component.
  world().Build("Wheel", [](engine::Object& o) { o.AddComponent<WheelSkidmarks>(); });
  bool said = false;
  // Looks through the last five entries, so other messages logged around it do no harm.
  for (const auto& l : engine::log::Tail(5))
    said = said || l.find("No skidmarks object found. Skidmarks will not be drawn") != std::string::npos;
  EXPECT_TRUE(said);
}

// --- light bar, vehicle switch, look-at -------------------------------------------------

TEST_F(GameTest, TheLightBarRunsATwelveStepCycle) {
  PoliceLights* bar = nullptr;
  engine::Object* red = nullptr;
  engine::Object* blue = nullptr;
  world().Build("Bar", [&](engine::Object& o) {
    bar = &AddPoliceLights(o, {0.3f, 0.06f, 0.06f});
    red = bar->RedLights[0].get();
    blue = bar->BlueLights[0].get();
  });
  ASSERT_TRUE(bar->policeAudioSource);
  EXPECT_TRUE(bar->policeAudioSource->IsPlaying());
  // time 20 steps a second: one step per 0.05 s frame.
  const char* expected[] = {"R", "-", "R", "-", "B", "-", "B", "-", "-", "-", "-", "-",
                            "R", "-", "R", "-", "B", "-", "B", "-", "-", "-", "-", "-"};
  for (int i = 0; i < 24; ++i) {
    world().Frame(0.05);
    // Steps are numbered from 1 to 12, so frame 12 starts again at 1. Red is lit on steps 1 and 3,
    // blue on 5 and 7, and the rest are dark.
    EXPECT_EQ(bar->lightNum, i % 12 + 1);
    // Spells out both lamps at once, so a step with the two lit together reads "RB" and fails.
    const std::string seen = red->activeSelf() ? (blue->activeSelf() ? "RB" : "R") : (blue->activeSelf() ? "B" : "-");
    EXPECT_EQ(seen, expected[i]) << "step " << bar->lightNum;
  }
  bar->activeLight = false;
  world().Frame(0.05);
  EXPECT_FALSE(red->activeSelf());
  EXPECT_FALSE(blue->activeSelf());
  // Switching off mutes the source, and switching on again only has to lift the mute.
  EXPECT_TRUE(bar->policeAudioSource->Mute());
  bar->activeLight = true;
  world().Frame(0.05);
  EXPECT_FALSE(bar->policeAudioSource->Mute());
}

TEST_F(GameTest, BikeSwitchHandsTheCameraToOneVehicle) {
  BuildTestTrackCourse(world());
  engine::Object& a = SpawnTestBike(world(), {0, 1, 0});
  engine::Object& b = SpawnTestBike(world(), {4, 1, 0});
  BikeCamera* cam = nullptr;
  engine::Object& camObj = world().Build("Cam", [&](engine::Object& o) { cam = &o.AddComponent<BikeCamera>(); });
  // Set away from 0 beforehand, so that the 0 expected below shows the view was reset by the
  // switch.
  cam->Switch = 2;
  BikeSwitch* sw = nullptr;
  world().Build("Switch", [&](engine::Object& o) {
    sw = &o.AddComponent<BikeSwitch>();
    sw->Bikes = {&a, &b};
    sw->MyCamera = &camObj;
  });
  // The argument is an index into Bikes. Camera target, rider and view list must all come from the
  // chosen bike, and only that bike may keep activeControl.
  sw->CurrentBikeActive(1);
  EXPECT_EQ(cam->target.get(), &b);
  EXPECT_EQ(cam->Switch, 0);
  EXPECT_EQ(cam->BikerMan.get(), b.GetComponent<BikeControl>()->bikeSetting.bikerMan.get());
  EXPECT_EQ(cam->cameraSwitchView.size(), b.GetComponent<BikeControl>()->bikeSetting.cameraSwitchView.size());
  EXPECT_FALSE(a.GetComponent<BikeControl>()->activeControl);
  EXPECT_TRUE(b.GetComponent<BikeControl>()->activeControl);
  // Switching back shows that the first call left nothing that cannot be undone.
  sw->CurrentBikeActive(0);
  EXPECT_EQ(cam->target.get(), &a);
  EXPECT_TRUE(a.GetComponent<BikeControl>()->activeControl);
  EXPECT_FALSE(b.GetComponent<BikeControl>()->activeControl);
}

TEST_F(GameTest, RearLookAtTurnsAlongItsOffsetFromTheTarget) {
  engine::Object& parent = world().CreateObject("Car");
  // Target and mirror share a parent, so their local positions can be subtracted directly.
  engine::Object& target = world().CreateObject("Target", &parent);
  target.node().SetLocalPosition({0, 0, 5});
  RearLookAt* look = nullptr;
  world().Build("Mirror", [&](engine::Object& o) {
    o.node().SetLocalPosition({0, 0, 0});
    look = &o.AddComponent<RearLookAt>();
    look->target = &target;
    look->position = {0, 0, 10};
  }, &parent);
  world().Frame(1.0 / 60);
  // (0,0,0) − (0,0,5) + (0,0,10) = +z: forward.
  const glm::vec3 fwd = look->node().localRotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(fwd.z, 1.0f, 1e-5f);
  // Without the offset the direction is (0, 0, −5), so the mirror faces backwards. This case shows
  // that it really turns, since an untouched rotation would pass the first check.
  look->position = {0, 0, 0};
  world().Frame(1.0 / 60);
  EXPECT_NEAR((look->node().localRotation() * glm::vec3(0, 0, 1)).z, -1.0f, 1e-5f);
}

}  // namespace
