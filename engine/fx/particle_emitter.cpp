/*
 * Moves a list of world-space particles by hand and redraws them as billboards. Each frame OnFrame
 * passes the game-time step to Simulate, which ages and moves the live particles, drops the
 * expired ones, emits what the rate owes and ends in Draw. Emit can also be called directly for a
 * burst, which shows at the next Draw.
 */
#include "engine/fx/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/billboard_set.h"
#include "engine/render/render_scene.h"

namespace engine {

void ParticleEmitter::Play() { playing_ = true; }

void ParticleEmitter::Stop(bool clear) {
  playing_ = false;
  // Drops the owed fraction, so a later Play starts counting from zero.
  carry_ = 0.0f;
  if (clear) {
    particles_.clear();
    Draw();
  }
}

void ParticleEmitter::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
  if (drawn_) drawn_->SetActive(false);
}

void ParticleEmitter::OnDestroy() {
  // The billboard object is a root, not a child of the emitter, so it has to be destroyed
  // explicitly.
  if (drawn_) drawn_->Destroy();
}

// The quality step's share of the particles (a weak phone draws fewer).
float ParticleEmitter::QualityFactor() const {
  const RenderScene* render = RenderOf(world());
  return render ? std::clamp(render->quality.particleFactor, 0.0f, 1.0f) : 1.0f;
}

void ParticleEmitter::Emit(int count) {
  // Particles over the cap are dropped, not owed. With maxParticles 200 and a factor of 0.25 the
  // cap is 50; if the factor falls mid-run, live particles stay and new ones wait until enough
  // expire.
  const int cap = static_cast<int>(std::ceil(static_cast<float>(maxParticles) * QualityFactor()));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) SpawnOne();
}

void ParticleEmitter::SpawnOne() {
  Random& rng = world().random();
  float tilt = rng.Range(0.0f, std::max(0.0f, coneAngle)) * math::kDeg2Rad;
  float turn = rng.Range(0.0f, 2.0f * math::kPi);
  glm::vec3 local{std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn)};
  Particle p;
  p.position = node().position();
  p.velocity = node().TransformDirection(local) * startSpeed;
  // The floor keeps the age/lifetime division in Draw away from zero.
  p.lifetime = std::max(0.01f, startLifetime);
  particles_.push_back(p);
}

void ParticleEmitter::Simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  // Emission follows ageing and removal, so expired particles free room under the cap and new ones
  // are first drawn at age 0.
  if (playing_ && emissionRate > 0.0f) {
    carry_ += emissionRate * QualityFactor() * dt;
    // Only whole particles are emitted: 2.5 owed gives 2 now and leaves 0.5 for later frames.
    int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    Emit(n);
  }
  Draw();
}

void ParticleEmitter::OnFrame() { Simulate(static_cast<float>(world().clock().deltaTime)); }

// The particles as soft round billboards, on a root object of their own (they stay
// where they were emitted while the emitter moves), fading out over their life.
void ParticleEmitter::Draw() {
  RenderScene* render = RenderOf(world());
  if (!render || !object().alive()) return;
  if (particles_.empty()) {
    if (drawn_) drawn_->SetActive(false);
    return;
  }
  if (!drawn_) {
    Object& o = world().CreateObject(object().name + "Particles");
    o.AddComponent<BillboardSet>();
    drawn_ = &o;
  }
  drawn_->SetActive(true);
  auto* set = drawn_->GetComponent<BillboardSet>();
  set->billboards.clear();
  for (const Particle& p : particles_) {
    const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    glm::vec4 c = startColor;
    c.a *= 1.0f - life;
    // A puff spreads a little as it fades.
    set->billboards.push_back({p.position, startSize * (1.0f + 0.6f * life), c});
  }
}

}  // namespace engine
