#include "engine/fx/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"

namespace engine {

void ParticleEmitter::Play() { playing_ = true; }

void ParticleEmitter::Stop(bool clear) {
  playing_ = false;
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
  for (auto& s : sprites_)
    if (s) s->SetActive(false);
}

void ParticleEmitter::OnDestroy() {
  for (auto& s : sprites_)
    if (s) s->Destroy();
  sprites_.clear();
}

void ParticleEmitter::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) SpawnOne();
}

void ParticleEmitter::SpawnOne() {
  Random& rng = world().random();
  float tilt = rng.Range(0.0f, std::max(0.0f, coneAngle)) * math::kDeg2Rad;
  float turn = rng.Range(0.0f, 2.0f * math::kPi);
  glm::vec3 local{std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn)};
  Particle p;
  p.position = node().position();
  p.velocity = node().TransformDirection(local) * startSpeed;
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
  if (playing_ && emissionRate > 0.0f) {
    carry_ += emissionRate * dt;
    int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    Emit(n);
  }
  Draw();
}

void ParticleEmitter::OnFrame() { Simulate(static_cast<float>(world().clock().deltaTime)); }

void ParticleEmitter::Draw() {
  RenderScene* render = RenderOf(world());
  if (!render || !object().alive()) return;
  sprites_.erase(std::remove_if(sprites_.begin(), sprites_.end(), [](const WeakRef<Object>& s) { return !s; }),
                 sprites_.end());
  while (sprites_.size() < particles_.size()) {
    // Sprites are roots so they stay where they were emitted while the emitter moves.
    Object& s = world().CreateObject(object().name + "/Particle");
    auto& r = s.AddComponent<MeshRenderer>();
    r.mesh = render->Mesh("particle_cube", [] { return MakeBox(glm::vec3(1.0f)); });
    r.material().unlit = true;
    r.material().alphaBlend = true;
    sprites_.push_back(&s);
  }
  for (std::size_t i = 0; i < sprites_.size(); ++i) {
    Object* s = sprites_[i].get();
    if (i >= particles_.size()) {
      s->SetActive(false);
      continue;
    }
    const Particle& p = particles_[i];
    s->SetActive(true);
    s->node().SetPosition(p.position);
    s->node().localScale = glm::vec3(startSize);
    auto* r = s->GetComponent<MeshRenderer>();
    glm::vec4 c = startColor;
    c.a *= 1.0f - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    r->material().baseColor = c;
  }
}

}  // namespace engine
