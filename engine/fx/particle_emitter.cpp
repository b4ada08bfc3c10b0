#include "engine/fx/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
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
  if (drawn_) drawn_->SetActive(false);
}

void ParticleEmitter::OnDestroy() {
  if (drawn_) drawn_->Destroy();
  if (RenderScene* render = RenderOf(world()); render && mesh_) render->device().DestroyMesh(mesh_);
  mesh_ = MeshHandle{};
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
  if (particles_.empty()) {
    if (drawn_) drawn_->SetActive(false);
    return;
  }
  // One cube per particle, in world space, fading out over its life.
  static const MeshData cube = MakeBox(glm::vec3(1.0f));
  MeshData m;
  m.positions.reserve(particles_.size() * cube.positions.size());
  m.normals.reserve(m.positions.capacity());
  m.colors.reserve(m.positions.capacity());
  m.indices.reserve(particles_.size() * cube.indices.size());
  for (const Particle& p : particles_) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    glm::vec4 c = startColor;
    c.a *= 1.0f - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
      m.positions.push_back(p.position + cube.positions[i] * startSize);
      m.normals.push_back(cube.normals[i]);
      m.colors.push_back(c);
    }
    for (std::uint32_t idx : cube.indices) m.indices.push_back(base + idx);
  }
  RenderDevice& device = render->device();
  if (!mesh_ || !device.IsValid(mesh_)) mesh_ = device.UploadMesh(m);
  else device.UpdateMesh(mesh_, m);
  if (!drawn_) {
    Object& o = world().CreateObject(object().name + "Particles");
    auto& r = o.AddComponent<MeshRenderer>();
    r.material().unlit = true;
    r.material().alphaBlend = true;
    drawn_ = &o;
  }
  drawn_->SetActive(true);
  drawn_->GetComponent<MeshRenderer>()->mesh = mesh_;
}

}  // namespace engine
