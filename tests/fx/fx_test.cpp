/*
 * Runs particle emitters and screen effects in a World and checks both their own state and the
 * RenderList that RenderScene builds from them. The emitter tests advance time with RunFor in
 * steps of 0.05 s and compare the particle count with rate times time, lifetime and cap. The
 * screen effect tests cover how the object is found through its World, the blend arithmetic and
 * the copy of the settings into the list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/screen_effects.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_scene.h"

using namespace engine;

TEST(ParticleEmitter, EmitsAtItsRateAndStops) {
  World w;
  ParticleEmitter* e = nullptr;
  w.Build("Sparks", [&](Object& o) {
    e = &o.AddComponent<ParticleEmitter>();
    e->emissionRate = 20.0f;
    // Longer than the 2 s this test runs, so no particle expires and the count reflects emission
    // alone: 20 a second for 1 s gives 20.
    e->startLifetime = 10.0f;
    e->startColor = {1, 0.5f, 0, 1};
  });
  ASSERT_TRUE(e->isPlaying());
  w.RunFor(1.0, 0.05);
  EXPECT_NEAR(e->particleCount(), 20, 1);
  for (const Particle& p : e->particles()) EXPECT_GT(p.velocity.y, 0.0f);  // the cone opens along +y
  e->Stop();
  w.RunFor(1.0, 0.05);
  EXPECT_NEAR(e->particleCount(), 20, 1);  // live ones stay until their lifetime ends
  e->Stop(true);
  EXPECT_EQ(e->particleCount(), 0);
  e->maxParticles = 5;
  e->Emit(50);
  EXPECT_EQ(e->particleCount(), 5);
}

TEST(ParticleEmitter, ParticlesDieAtTheirLifetime) {
  World w;
  ParticleEmitter* e = nullptr;
  w.Build("Puff", [&](Object& o) {
    e = &o.AddComponent<ParticleEmitter>();
    // Keeps the emitter from starting by itself, so the ten particles from Emit are the only ones.
    // They are alive at 0.4 s and gone at 0.6 s, either side of the 0.5 s lifetime.
    e->playOnEnable = false;
    e->startLifetime = 0.5f;
    e->gravity = 9.81f;
  });
  e->Emit(10);
  w.RunFor(0.4, 0.05);
  EXPECT_EQ(e->particleCount(), 10);
  w.RunFor(0.2, 0.05);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());
}

TEST(ScreenEffects, ServiceAndLinearLightFormula) {
  World w;
  EXPECT_EQ(ScreenEffects::Of(w), nullptr);
  {
    // Registers itself with the World for as long as it lives; after the block ends, Of returns
    // null again.
    ScreenEffects fx(w);
    EXPECT_EQ(ScreenEffects::Of(w), &fx);
    EXPECT_FALSE(fx.any());
    fx.radialBlur.enabled = true;
    fx.radialBlur.strength = 0.5f;
    EXPECT_TRUE(fx.any());
  }
  EXPECT_EQ(ScreenEffects::Of(w), nullptr);
  glm::vec4 base{0.4f, 0.4f, 0.4f, 1};
  EXPECT_NEAR(LinearLightBlend(base, {0.5f, 0.5f, 0.5f, 1}, 1.0f).r, base.r, 1e-6f);  // grey is neutral
  // Each channel is base + 2 * blend - 1, clamped to 0..1: red is 0.4 + 2 - 1 = 1.4, so 1, and
  // green is 0.4 + 0.5 - 1 = -0.1, so 0.
  glm::vec4 lit = LinearLightBlend(base, {1, 0.25f, 0.5f, 1}, 1.0f);
  EXPECT_NEAR(lit.r, 1.0f, 1e-6f);
  EXPECT_NEAR(lit.g, 0.0f, 1e-6f);
  // The clamp comes before the mix by amount: halfway from 0.4 to the clamped 1.0 is 0.7, while
  // mixing with the unclamped 1.4 would give 0.9.
  EXPECT_NEAR(LinearLightBlend(base, {1, 1, 1, 1}, 0.5f).r, 0.7f, 1e-6f);
}

TEST(ScreenEffects, TheRenderListCarriesThemToTheRenderer) {
  World w;
  NullRenderDevice device;
  RenderScene scene(w, device);
  RenderList list;
  scene.Build(list);
  EXPECT_FALSE(list.filters.any());
  // Created after the scene and after a first Build, so the second Build has to look the effects
  // up afresh.
  ScreenEffects fx(w);
  fx.radialBlur = {true, 0.6f, {0.5f, 0.4f}, 12};
  fx.linearLight.enabled = true;
  fx.linearLight.amount = 0.3f;
  scene.Build(list);
  EXPECT_FLOAT_EQ(list.filters.radialBlur.strength, 0.6f);
  EXPECT_FLOAT_EQ(list.filters.radialBlur.center.y, 0.4f);
  EXPECT_FLOAT_EQ(list.filters.linearLight.amount, 0.3f);
}

TEST(ParticleEmitter, DrawsAllItsParticlesAsOneObject) {
  World w;
  NullRenderDevice device;
  RenderScene scene(w, device);
  ParticleEmitter* e = nullptr;
  w.Build("Sparks", [&](Object& o) {
    e = &o.AddComponent<ParticleEmitter>();
    e->emissionRate = 30.0f;
  });
  w.RunFor(0.5, 0.05);
  // About 15 particles are expected (30 a second for 0.5 s); the loose bound only makes sure there
  // is something to draw.
  ASSERT_GT(e->particleCount(), 5);
  Object* drawn = w.Find("SparksParticles");
  ASSERT_NE(drawn, nullptr);
  EXPECT_TRUE(drawn->activeSelf());
  RenderList list;
  scene.Build(list);
  EXPECT_TRUE(list.items.empty());  // no mesh: one billboard a particle
  EXPECT_EQ(list.billboards.size(), static_cast<std::size_t>(e->particleCount()));
  std::size_t objects = w.objectCount();
  w.RunFor(0.5, 0.05);
  EXPECT_EQ(w.objectCount(), objects);  // no object per particle
  e->Stop(true);
  EXPECT_FALSE(drawn->activeSelf());
}

// A lower quality step emits a share of the particles, up to the same share of the cap.
TEST(ParticleEmitter, TheQualityStepScalesRateAndCap) {
  World w;
  NullRenderDevice device;
  RenderScene scene(w, device);
  scene.quality = RenderQuality::ForStep(0);
  ParticleEmitter* e = nullptr;
  w.Build("Dust", [&](Object& o) {
    e = &o.AddComponent<ParticleEmitter>();
    e->emissionRate = 100.0f;
    e->startLifetime = 10.0f;
    // Ten times what one second emits, and scaled by the same factor, so the cap can't limit the
    // rate check.
    e->maxParticles = 1000;
  });
  w.RunFor(1.0, 0.05);
  EXPECT_NEAR(e->particleCount(), 100.0f * scene.quality.particleFactor, 2.0f);
  e->Stop(true);
  e->maxParticles = 20;
  e->Emit(50);
  // A fractional cap is rounded up, so a small factor still leaves room for at least one particle.
  EXPECT_EQ(e->particleCount(), static_cast<int>(std::ceil(20.0f * scene.quality.particleFactor)));
}
