/*
 * Turns the vehicle controller's state into sound, light, particles and axle positions, and builds
 * the objects that carry them. AddBikeEffects fills the BikeControl with sources, lamp, emitters,
 * a wheel effect template and surfaces, then adds a BikeEffects. That component puts four
 * callbacks into the controller's effects and clears them when it is destroyed. Each callback
 * reads speed, throttle, gear or wheel contact and moves volumes and rates a little per call, so
 * the transitions depend on being called steadily. The wheel list, Particle and wheelSound share
 * one index per wheel.
 */
#include "game/vehicle/bike_effects.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_emitter.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_scene.h"
#include "game/sound_library/sound_library.h"
#include "game/state/sound_mixers.h"
#include "game/vehicle/skidmarks.h"
#include "game/vehicle/vehicle_audio.h"

namespace game {

namespace {
namespace m = engine::math;

// Full intensity of a lit lamp, and also the divisor for its glow: intensity 0 gives a glow factor
// of 0.12, 4 gives 0.56 and 8 gives 1.
constexpr float kBrakeLightOn = 8.0f;
const glm::vec3 kBrakeRed{1.0f, 0.08f, 0.05f};

// The vehicle clips, from the world's library (made in the background; a source asked
// to play one before it is made starts it once it is).
engine::AudioClipPtr VehicleClip(const engine::World& world, const std::string& name) {
  // An unknown name is logged and comes back as a null clip, so the vehicle is still built and
  // only that sound lacks its clip.
  engine::AudioClipPtr clip = SoundClipsOf(world).Find(name);
  if (!clip) engine::log::Error("vehicle sound: no clip named '" + name + "'");
  return clip;
}

// An empty reference or an object without an emitter gives null, which callers must check.
engine::ParticleEmitter* EmitterOf(const ObjectRef& ref) {
  return ref ? ref->GetComponentInChildren<engine::ParticleEmitter>(true) : nullptr;
}

// Covers a share t of the remaining gap per call, not a fixed amount: from 0 towards 1 with t =
// 0.1 the volume goes 0.1, 0.19, 0.271. It approaches the target without a definite end, so code
// that needs an exact zero uses MoveTowards.
void LerpVolume(const engine::AudioSourcePtr& s, float target, float t) {
  if (s) s->SetVolume(m::Lerp(s->Volume(), target, t));
}

void PlayIfStopped(const engine::AudioSourcePtr& s) {
  if (s && !s->IsPlaying()) s->Play();
}

}  // namespace

// --- hooks ---------------------------------------------------------------------------

void BikeEffects::OnCreate() {
  // The controller must be on this same object; without one no hook is installed and the component
  // stays idle.
  bike_ = object().GetComponent<BikeControl>();
  BikeControl* bike = Bike();
  if (!bike) return;
  // The callbacks capture this component's raw pointer, which is why OnDestroy has to clear them.
  bike->effects.brakeLights = [this] { BrakeLights(); };
  bike->effects.nitro = [this](bool firing) { NitroEffects(firing); };
  bike->effects.wheelContact = [this](WheelComponent& w, bool contact) { WheelContact(w, contact); };
  bike->effects.engineSound = [this] { EngineSound(); };
  // The vehicle leaves tyre marks on the scene's ribbon; a scene without one gets it.
  if (!Skidmarks::Find(world())) world().Build("Skidmarks", [](engine::Object& o) { o.AddComponent<Skidmarks>(); });
  // Only wheels already in the controller's list get a mark component here, and one that has its
  // own keeps it.
  for (WheelComponent& w : bike->wheels)
    if (w.collider && !w.collider->object().GetComponent<WheelSkidmarks>()) {
      auto& marks = w.collider->object().AddComponent<WheelSkidmarks>();
      marks.SetEnabled(false);  // on while the wheel touches the ground
    }
}

void BikeEffects::OnDestroy() {
  // The controller can outlive this component, and a callback left behind would call into a
  // destroyed object. The controller may also be gone first, hence the check.
  if (BikeControl* bike = Bike()) bike->effects = {};
  for (auto& s : wheelSound)
    if (s) s->Stop();
}

void BikeEffects::OnCollision(const engine::Collision& collision) {
  BikeControl* bike = Bike();
  // Only the start of a contact plays the crash sound; scraping along a wall does not trigger it
  // again.
  if (!collision.enter || !bike || !bike->bikeSounds.lowCrash) return;
  bike->bikeSounds.lowCrash->Play();
}

void BikeEffects::BrakeLights() {
  BikeControl* bike = Bike();
  if (!bike) return;
  // Lit under negative throttle and also when almost at rest. Speed is metres per second times
  // 2.7, so the limit of 1 is about 0.37 m/s.
  const float target = (bike->accel < 0.0f || bike->speed < 1.0f) ? kBrakeLightOn : 0.0f;
  for (const ObjectRef& ref : bike->bikeLights.brakeLights) {
    auto* light = ref ? ref->GetComponentInChildren<engine::LightComponent>(true) : nullptr;
    if (!light) continue;
    // A tenth of the gap per call: a dark lamp being lit goes to 0.8, then 1.52, and so on towards
    // 8.
    light->intensity = m::Lerp(light->intensity, target, 0.1f);
    // The lamp itself glows with its light.
    if (auto* r = ref->GetComponentInChildren<engine::MeshRenderer>(true))
      for (engine::Material& mat : r->materials)
        mat.emissive = light->color * (0.12f + 0.88f * light->intensity / kBrakeLightOn);
  }
}

void BikeEffects::NitroEffects(bool firing) {
  BikeControl* bike = Bike();
  if (!bike) return;
  const float dt = static_cast<float>(world().clock().fixedDeltaTime);
  const engine::AudioSourcePtr& hiss = bike->bikeSounds.nitro;
  float rateTarget = 0.0f;
  if (firing) {
    LerpVolume(hiss, 1.0f, dt * 10.0f);
    PlayIfStopped(hiss);
    // With the charge used up the jet dies away even while the control is still held, though the
    // hiss stays up until firing ends.
    rateTarget = bike->powerShift > 0.0f ? 50.0f : 0.0f;
  } else if (hiss) {
    // A linear fade of 2 per second, so full volume is gone in half a second. It lands exactly on
    // zero, which the stop test below relies on.
    hiss->SetVolume(m::MoveTowards(hiss->Volume(), 0.0f, dt * 2.0f));
    if (hiss->Volume() <= 0.0f && hiss->IsPlaying()) hiss->Stop();
  }
  for (const ObjectRef* ref : {&bike->bikeParticles.shiftParticle1, &bike->bikeParticles.shiftParticle2})
    if (engine::ParticleEmitter* e = EmitterOf(*ref)) e->emissionRate = m::Lerp(e->emissionRate, rateTarget, dt * 10.0f);
}

void BikeEffects::PlaceAxle(WheelComponent& w, bool contact, const engine::WheelHit* hit) {
  BikeControl* bike = Bike();
  engine::Object* axle = w.axle.get();
  if (!bike || !axle) return;
  const float travel = bike->bikeWheels.setting.Distance;
  glm::vec3 p = axle->node().localPosition();
  engine::PhysicsWheel* pw = w.collider ? w.collider->wheel() : nullptr;
  engine::Object* wheel = w.wheel.get();
  if (contact && hit && pw && wheel) {
    // The vehicle's own up axis, so the gap is measured along the suspension even when the body
    // leans or climbs.
    const glm::vec3 up = node().TransformDirection({0, 1, 0});
    // Gap between the tyre's lowest point and the ground. With a radius of 0.3 and the wheel
    // centre 0.35 above the contact, d is 0.05 and the axle drops by 0.05; a negative d lifts it.
    // The result stays within one suspension travel of the start height.
    const float d = glm::dot(wheel->node().position() - hit->point, up) - pw->Radius();
    p.y = std::clamp(p.y - d, w.startPos.y - travel, w.startPos.y + travel);
  } else {
    // In the air the wheel hangs at full droop.
    p.y = w.startPos.y - travel;
  }
  axle->node().SetLocalPosition(p);
  // A visible wheel beside its axle (not under it) is carried along.
  if (wheel && wheel->parent() == axle->parent()) {
    // Siblings share one parent frame, so the axle's local height can be used directly. A wheel
    // under the axle already moves with it and must not be shifted twice.
    const glm::vec3 lp = wheel->node().localPosition();
    wheel->node().SetLocalPosition({lp.x, p.y, lp.z});
  }
}

void BikeEffects::WheelContact(WheelComponent& w, bool contact) {
  BikeControl* bike = Bike();
  if (!bike || bike->wheels.empty()) return;
  // The index comes from the address, so w must be the element inside the controller's wheel list,
  // never a copy.
  const std::size_t index = static_cast<std::size_t>(&w - bike->wheels.data());
  if (index >= bike->wheels.size() || index >= bike->Particle.size()) return;
  const bool front = index == 0;
  const float dt = static_cast<float>(world().clock().fixedDeltaTime);
  engine::PhysicsWheel* pw = w.collider ? w.collider->wheel() : nullptr;
  engine::WheelHit hit;
  // Stricter than the caller's contact flag: the ground query must succeed too, since hit is
  // filled by it and everything below the in-air return reads it.
  const bool touching = contact && pw && pw->GetGroundHit(hit);

  if (w.collider)
    if (auto* marks = w.collider->object().GetComponent<WheelSkidmarks>()) marks->SetEnabled(touching);
  PlaceAxle(w, touching, touching ? &hit : nullptr);

  // Tyre marks and axle placement come before this return, so a vehicle without a contact effect
  // still has both.
  if (!bike->bikeParticles.brakeParticle) return;
  ObjectRef& effect = bike->Particle[index];
  if (!touching) {
    if (engine::ParticleEmitter* e = EmitterOf(effect)) e->Stop();
    // A tyre in the air makes no rolling sound either.
    LerpVolume(wheelSound[index], 0.0f, dt * 10.0f);
    return;
  }

  // 1. The effect appears at the first touch, with its own audio source.
  if (!effect) {
    // Made once per wheel and reused on later touches.
    glm::vec3 at = w.wheel ? w.wheel->node().position() : hit.point;
    engine::Object& made =
        world().Instantiate(bike->bikeParticles.brakeParticle, at, glm::quat(1, 0, 0, 0), &object());
    made.name = "WheelParticle";
    effect = &made;
    if (auto* audio = world().service<engine::AudioSystem>()) {
      // Starts silent; the surface code below raises the volume. Without an audio system the entry
      // stays null, so later uses of the sound check for that.
      wheelSound[index] = audio->CreateSource("WheelParticle");
      wheelSound[index]->SetLoop(true);
      wheelSound[index]->SetVolume(0.0f);
      if (auto* mixers = world().service<SoundMixers>()) wheelSound[index]->SetOutputMixer(mixers->sfx);
      if (engine::Object* tyres = object().Find("AllAudio/Tyres"))
        if (auto* group = tyres->GetComponent<AudioSources>()) group->Add(wheelSound[index]);
    }
  }
  engine::ParticleEmitter* emitter = EmitterOf(effect);
  const engine::AudioSourcePtr& sound = wheelSound[index];

  // 2. The surface under the tyre picks the sound and the colour.
  const float slip = std::fabs(hit.sidewaysSlip);
  // Without a collider no surface is matched: the ground counts as firm, and clip and colour stay
  // as they were.
  const std::string* tag = nullptr;
  if (hit.collider) tag = &hit.collider->Tag();
  bool loose = false;
  if (tag) {
    // The scan does not stop at a match, so if two entries share a tag the later one decides the
    // looseness and colour.
    for (const HitGround& g : bike->bikeSetting.hitGround) {
      if (g.tag != *tag) continue;
      loose = g.grounded;
      if (sound) {
        if ((bike->brake || slip > 0.5f) && bike->speed > 1.0f) {
          sound->SetClip(g.brakeSound);
        } else if (sound->Clip() != g.groundSound && !sound->IsPlaying()) {
          sound->SetClip(g.groundSound);
        }
      }
      if (emitter) emitter->startColor = g.brakeColor;
    }
  }

  // 3.-5. Emission and volume.
  auto emit = [emitter](bool on) {
    // Starts or stops the emitter only on a change of state, because this runs every physics step.
    if (!emitter) return;
    if (on && !emitter->isPlaying()) emitter->Play();
    if (!on && emitter->isPlaying()) emitter->Stop();
  };
  // Rolling on loose ground throws material without any slip, at a fixed half volume. Braking
  // there goes to the skid case below instead.
  if (loose && bike->speed > 5.0f && !bike->brake) {
    emit(true);
    if (sound) sound->SetVolume(0.5f);
    PlayIfStopped(sound);
  } else if ((bike->brake || slip > 0.6f) && bike->speed > 1.0f) {
    // The rear wheel skids in either case, the front one only under negative throttle; otherwise
    // the front's sound and emission are left as they are.
    if (bike->accel < 0.0f || !front) {
      PlayIfStopped(sound);
      emit(true);
      // Louder with speed: 30 gives 0.5, and 60 or more gives full volume.
      if (sound) sound->SetVolume(m::Clamp(bike->speed / 60.0f, 0.0f, 1.0f));
    }
  } else {
    // The loop is faded but not stopped, so it goes on running silently.
    emit(false);
    LerpVolume(sound, 0.0f, dt * 10.0f);
  }
}

void BikeEffects::EngineSound() {
  BikeControl* bike = Bike();
  if (!bike) return;
  const BikeSetting& s = bike->bikeSetting;
  BikeSounds& snd = bike->bikeSounds;
  // The layers run from the vehicle's first step on (not while it stands in a garage);
  // their volumes mix them.
  for (auto* layer : {&snd.IdleEngine, &snd.LowEngine, &snd.HighEngine}) PlayIfStopped(*layer);
  const float span = s.shiftUpRPM - s.idleRPM;
  // Engine speed mapped to pitch. With the default 700 idle and 4000 shift-up, 700 rpm gives 1.2,
  // 2350 gives 1.7 and 4000 gives 2.2. Equal limits would divide by zero, so they give 1.2.
  bike->Pitch = m::Clamp((span != 0.0f ? (bike->motorRPM - s.idleRPM) / span : 0.0f) + 1.2f, 1.0f, 10.0f);
  // Lands exactly on zero, as the comparison with 0.0f below needs; a value of 1 takes ten calls.
  bike->shiftTime = m::MoveTowards(bike->shiftTime, 0.0f, 0.1f);
  // Comparing with 1.0f works because the clamp returns its lower bound exactly. In gear 0 the
  // idle mix is used at any engine speed.
  if (bike->Pitch == 1.0f || bike->currentGear == 0) {
    LerpVolume(snd.IdleEngine, 1.0f, 0.1f);
    LerpVolume(snd.LowEngine, 0.5f, 0.1f);
    LerpVolume(snd.HighEngine, 0.0f, 0.1f);
    return;
  }
  // Idle fades out as the pitch climbs: the target is 0.6 at pitch 1.2 and zero at 1.8.
  LerpVolume(snd.IdleEngine, 1.8f - bike->Pitch, 0.1f);
  // PitchDelay still holds the pitch of the previous pass. Rising revs or open throttle bring in
  // the high layer; falling revs or a gear change in progress bring back the low one.
  if ((bike->Pitch > bike->PitchDelay || bike->accel > 0.0f) && bike->shiftTime == 0.0f) {
    LerpVolume(snd.LowEngine, 0.0f, 0.2f);
    LerpVolume(snd.HighEngine, 1.0f, 0.2f);
  } else {
    LerpVolume(snd.LowEngine, 1.0f, 0.2f);
    LerpVolume(snd.HighEngine, 0.0f, 0.2f);
  }
  // Both layers get the same pitch so they stay in tune while one fades into the other. The idle
  // layer keeps its own.
  if (snd.HighEngine) snd.HighEngine->SetPitch(bike->Pitch);
  if (snd.LowEngine) snd.LowEngine->SetPitch(bike->Pitch);
  // Must come after the comparison above, which would otherwise compare the pitch with itself.
  bike->PitchDelay = bike->Pitch;
}

void BikeEffects::Inspect(nlohmann::json& out) const {
  BikeControl* bike = Bike();
  if (!bike) return;
  auto vol = [](const engine::AudioSourcePtr& s) { return s ? s->Volume() : 0.0f; };
  out["pitch"] = bike->Pitch;
  out["idle"] = vol(bike->bikeSounds.IdleEngine);
  out["low"] = vol(bike->bikeSounds.LowEngine);
  out["high"] = vol(bike->bikeSounds.HighEngine);
  out["nitro"] = vol(bike->bikeSounds.nitro);
  // With several lamps the value reported is that of the last one that has a light.
  float brake = 0.0f;
  for (const ObjectRef& ref : bike->bikeLights.brakeLights)
    if (auto* l = ref ? ref->GetComponentInChildren<engine::LightComponent>(true) : nullptr) brake = l->intensity;
  out["brakeLight"] = brake;
  nlohmann::json wheels = nlohmann::json::array();
  for (std::size_t i = 0; i < bike->wheels.size() && i < bike->Particle.size(); ++i) {
    engine::ParticleEmitter* e = EmitterOf(bike->Particle[i]);
    wheels.push_back({{"emitting", e && e->isPlaying()},
                      {"clip", wheelSound[i] && wheelSound[i]->Clip() ? wheelSound[i]->Clip()->Name() : ""},
                      {"volume", vol(wheelSound[i])}});
  }
  out["wheels"] = wheels;
}

// --- fitting a vehicle -----------------------------------------------------------------

std::vector<HitGround> StandardSurfaces(const engine::World& world) {
  // Looked up once and shared by all the surfaces below.
  const engine::AudioClipPtr skid = VehicleClip(world, "tyreSkid");
  const engine::AudioClipPtr street = VehicleClip(world, "streetRoll");
  const engine::AudioClipPtr dirt = VehicleClip(world, "dirtRoll");
  const glm::vec4 smoke{0.82f, 0.82f, 0.84f, 0.55f};
  std::vector<HitGround> out;
  // Firm surfaces: with the flag false, a tyre makes sound and smoke only when braking or
  // slipping.
  for (const char* tag : {"street", "Untagged", "road", "ramp", "deck", "kerb"})
    out.push_back({tag, false, skid, street, smoke});
  // Loose surfaces use one clip for both rolling and braking; only the colours differ.
  out.push_back({"dirt", true, dirt, dirt, {0.55f, 0.42f, 0.28f, 0.7f}});
  out.push_back({"sand", true, dirt, dirt, {0.86f, 0.74f, 0.52f, 0.7f}});
  out.push_back({"grass", true, dirt, dirt, {0.42f, 0.5f, 0.26f, 0.6f}});
  return out;
}

namespace {

engine::AudioSourcePtr Source(const engine::World& world, engine::AudioSystem* audio, SoundMixers* mixers,
                              const std::string& name, bool loop) {
  // The name serves as both source name and clip name, so it must match a clip in the library.
  // Without audio the result is null.
  if (!audio) return nullptr;
  engine::AudioSourcePtr s = audio->CreateSource(name);
  s->SetClip(VehicleClip(world, name));
  s->SetLoop(loop);
  if (mixers) s->SetOutputMixer(mixers->sfx);
  return s;
}

engine::Object& Emitter(engine::World& w, engine::Object* parent, const char* name, glm::vec3 at) {
  engine::Object& o = w.CreateObject(name, parent);
  o.node().SetLocalPosition(at);
  o.node().SetLocalRotation(m::Euler(-90, 0, 0));  // +y, the emitter's axis, points backwards
  auto& e = o.AddComponent<engine::ParticleEmitter>();
  // Emits nothing until NitroEffects raises the rate. At its target of 50 per second and a life of
  // 0.3 seconds about 15 particles are alive, well under the limit of 40.
  e.emissionRate = 0.0f;
  e.startColor = {0.55f, 0.8f, 1.0f, 0.95f};
  e.startSize = 0.3f;
  e.startSpeed = 5.0f;
  e.startLifetime = 0.3f;
  e.coneAngle = 7.0f;
  e.maxParticles = 40;
  return o;
}

}  // namespace

void AddBikeEffects(engine::Object& root, BikeControl& bike, const BikeEffectsPlaces& places) {
  engine::World& w = root.world();
  auto* audio = w.service<engine::AudioSystem>();
  auto* mixers = w.service<SoundMixers>();
  BikeSounds& s = bike.bikeSounds;
  s.IdleEngine = Source(w, audio, mixers, "IdleEngine", true);
  s.LowEngine = Source(w, audio, mixers, "LowEngine", true);
  s.HighEngine = Source(w, audio, mixers, "HighEngine", true);
  s.lowCrash = Source(w, audio, mixers, "lowCrash", false);
  s.nitro = Source(w, audio, mixers, "nitro", true);
  s.switchGear = Source(w, audio, mixers, "switchGear", false);
  // The layers start silent and fade in once EngineSound begins to mix them.
  for (auto* layer : {&s.IdleEngine, &s.LowEngine, &s.HighEngine})
    if (*layer) (*layer)->SetVolume(0.0f);
  // Every sound of the vehicle sits under its "AllAudio" object; the tyres' sources join
  // their group when a wheel first touches ground.
  AudioSources& engineGroup = VehicleAudioGroup(root, "Engine");
  for (auto* src : {&s.IdleEngine, &s.LowEngine, &s.HighEngine, &s.lowCrash, &s.nitro, &s.switchGear})
    engineGroup.Add(*src);
  VehicleAudioGroup(root, "Tyres");

  engine::Object* body = bike.bikeSetting.MainBody ? bike.bikeSetting.MainBody.get() : &root;
  engine::Object& lamp = w.CreateObject("BrakeLight", body);
  // The tail position is in the root's frame, so the body's offset is taken off when the lamp
  // hangs under the body. A body at height 0.2 turns a tail height of 0.1 into -0.1. This assumes
  // the body is a direct child of the root, neither turned nor scaled.
  lamp.node().SetLocalPosition(places.tail - (body != &root ? body->node().localPosition() : glm::vec3(0.0f)));
  if (engine::RenderScene* render = engine::RenderOf(w)) {
    auto& r = lamp.AddComponent<engine::MeshRenderer>();
    r.mesh = render->Mesh("box:brake_light", [] { return engine::MakeBox({0.16f, 0.07f, 0.03f}); });
    r.material().baseColor = {0.35f, 0.02f, 0.02f, 1.0f};
    // The same glow BrakeLights computes for intensity 0, so the lamp does not jump on the first
    // step.
    r.material().emissive = kBrakeRed * 0.12f;
  }
  auto& light = lamp.AddComponent<engine::LightComponent>();
  light.color = kBrakeRed;
  light.intensity = 0.0f;
  light.range = 2.5f;
  // BrakeLights drives only the lamps in this list.
  bike.bikeLights.brakeLights.push_back(&lamp);

  bike.bikeParticles.shiftParticle1 =
      &Emitter(w, &root, "ShiftParticle1", {places.exhaust.x, places.exhaust.y, places.exhaust.z});
  bike.bikeParticles.shiftParticle2 =
      &Emitter(w, &root, "ShiftParticle2", {-places.exhaust.x, places.exhaust.y, places.exhaust.z});

  bike.bikeParticles.brakeParticle = {"WheelParticle", [](engine::Object& o) {
                                        auto& e = o.AddComponent<engine::ParticleEmitter>();
                                        // Emission is left to WheelContact, which starts it when
                                        // the tyre slips or throws material.
                                        e.playOnEnable = false;
                                        // At 60 per second and a life of 0.9 seconds about 54
                                        // particles are alive, below the limit of 90.
                                        e.emissionRate = 60.0f;
                                        e.startSize = 0.6f;
                                        e.startSpeed = 1.6f;
                                        e.startLifetime = 0.9f;
                                        e.coneAngle = 50.0f;
                                        e.gravity = -0.4f;  // warm dust drifts up a little
                                        e.maxParticles = 90;
                                      }};
  // Replaces the whole list, so a vehicle's own surfaces have to be set after this call.
  bike.bikeSetting.hitGround = StandardSurfaces(root.world());
  // Added last, when the sounds, lamp, emitters and surfaces its callbacks use are in place.
  root.AddComponent<BikeEffects>();
}

}  // namespace game
