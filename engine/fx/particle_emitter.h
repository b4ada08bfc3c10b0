#pragma once
// A simple particle emitter: spawns particles at `emissionRate` per second (plus bursts)
// from its node, each with a start colour, size, speed and lifetime, flying in a cone
// about the node's +y and pulled by gravity; they fade out over their life. Particles
// live in world space and are drawn as soft round billboards, all of an emitter's on
// one object (when a render scene exists). The render quality step scales the rate
// and the cap.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/render/handles.h"

namespace engine {

class Object;

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleEmitter : public Component {
public:
  float emissionRate = 10.0f;   // particles per second while playing
  glm::vec4 startColor{1.0f};
  float startSize = 0.1f;
  float startSpeed = 2.0f;
  float startLifetime = 1.0f;
  float coneAngle = 25.0f;      // degrees from the node's +y
  float gravity = 0.0f;         // m/s² downward
  int maxParticles = 200;
  bool playOnEnable = true;

  void Play();
  void Stop(bool clear = false);  // stops emitting; live particles finish unless clear
  bool isPlaying() const { return playing_; }
  void Emit(int count);
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by dt game seconds (OnFrame does this).
  void Simulate(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  void OnDestroy() override;

private:
  void SpawnOne();
  void Draw();
  float QualityFactor() const;
  bool playing_ = false;
  float carry_ = 0.0f;  // fractional particles owed by the rate
  std::vector<Particle> particles_;
  WeakRef<Object> drawn_;  // a root object carrying the particles' billboards
};

}  // namespace engine
