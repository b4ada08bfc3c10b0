// The render scene as a world service: one that goes before its world withdraws itself,
// so cameras leaving later find no scene (this crashed under AddressSanitizer).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_list.h"
#include "engine/render/null_render_device.h"
#include "engine/render/primitives.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture_scroll.h"

namespace engine {
namespace {

TEST(RenderSceneLifetime, SceneThatGoesBeforeItsWorldWithdrawsItself) {
  NullRenderDevice device;
  World w;
  auto scene = std::make_unique<RenderScene>(w, device);
  Object& cam = w.Build("Camera", [](Object& o) { o.AddComponent<CameraComponent>(); });
  EXPECT_EQ(scene->mainCamera(), cam.GetComponent<CameraComponent>());
  scene.reset();
  EXPECT_EQ(RenderOf(w), nullptr);
  cam.SetActive(false);  // the camera leaves no scene
  w.DestroyNow(cam);
}

// The three quality steps, low to high: each does at least as much as the one before,
// and the draw distance shortens the view with the fog closing in before the cut.
TEST(RenderQualitySteps, LowDoesLeastAndTheDrawDistanceCutsTheViewBehindFog) {
  const RenderQuality low = RenderQuality::ForStep(0), medium = RenderQuality::ForStep(1),
                      high = RenderQuality::ForStep(2);
  EXPECT_LT(low.shadowMapSize, medium.shadowMapSize);
  EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(low.particleFactor, medium.particleFactor);
  EXPECT_LT(low.drawDistance, medium.drawDistance);
  EXPECT_LT(low.renderScale, medium.renderScale);
  EXPECT_FLOAT_EQ(high.renderScale, 1.0f);
  EXPECT_EQ(RenderQuality::ForStep(7).shadowMapSize, high.shadowMapSize);  // out of range: clamped
  EXPECT_EQ(RenderQuality::ForStep(-1).shadowMapSize, low.shadowMapSize);

  NullRenderDevice device;
  World w;
  RenderScene scene(w, device);
  w.Build("Camera", [](Object& o) { o.AddComponent<CameraComponent>().farPlane = 1000.0f; });
  struct Case {
    FogMode fog;
    float fogEnd;
  } cases[] = {{FogMode::Linear, 600.0f}, {FogMode::Off, 0.0f}};
  for (const Case& c : cases) {
    scene.fog = {c.fog, {0.7f, 0.8f, 0.9f}, 50.0f, c.fogEnd, 0.01f};
    scene.quality = low;
    RenderList list;
    scene.Build(list);
    EXPECT_FLOAT_EQ(list.camera.farPlane, low.drawDistance);
    EXPECT_EQ(list.fog.mode, FogMode::Linear);
    EXPECT_LT(list.fog.end, low.drawDistance);
    EXPECT_EQ(list.quality.shadowMapSize, low.shadowMapSize);
    scene.quality = high;
    scene.Build(list);
    EXPECT_FLOAT_EQ(list.camera.farPlane, 1000.0f);
    EXPECT_EQ(list.fog.mode, c.fog);
  }
}

// The scale the 3D view is drawn at: the step's own until frame times come in, then the
// controller's within the step's bounds; with dynamic resolution off, the step's always.
TEST(RenderSceneResolution, SlowFramesLowerTheDrawnScaleWithinTheStepUnlessTurnedOff) {
  NullRenderDevice device;
  World w;
  RenderScene scene(w, device);
  w.Build("Camera", [](Object& o) { o.AddComponent<CameraComponent>(); });
  RenderList list;
  for (bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic ? "dynamic" : "fixed");
    scene.dynamicResolution = dynamic;
    scene.quality = RenderQuality::ForStep(0);
    scene.Build(list);
    EXPECT_FLOAT_EQ(list.quality.renderScale, scene.quality.renderScale);
    scene.quality = RenderQuality::ForStep(1);
    for (int i = 0; i < 600; ++i) scene.ReportFrameTime(0.2);  // hopeless frames
    scene.Build(list);
    const float expected = dynamic ? scene.quality.minRenderScale : scene.quality.renderScale;
    EXPECT_FLOAT_EQ(list.quality.renderScale, expected);
    EXPECT_FLOAT_EQ(scene.renderScale(), expected);
    // Brought down that far, the view gets the cheaper shadows as well.
    EXPECT_EQ(list.quality.shadowMapSize, dynamic ? scene.quality.shadowMapSize / 2 : scene.quality.shadowMapSize);
    EXPECT_EQ(list.quality.shadowTaps, dynamic ? 1 : scene.quality.shadowTaps);
    for (int i = 0; i < 1200; ++i) scene.ReportFrameTime(0.002);  // idle again
    scene.Build(list);
    EXPECT_FLOAT_EQ(list.quality.renderScale, scene.quality.renderScale);
    EXPECT_EQ(list.quality.shadowMapSize, scene.quality.shadowMapSize);
    EXPECT_EQ(list.quality.shadowTaps, scene.quality.shadowTaps);
  }
}

TEST(TextureScrollTest, MovesEveryMaterialsOffsetAndWrapsIt) {
  World w;
  MeshRenderer* r = nullptr;
  w.Build("Water", [&](Object& o) {
    r = &o.AddComponent<MeshRenderer>();
    r->materials.resize(2);
    o.AddComponent<TextureScroll>().speed = {0.5f, -0.25f};
  });
  w.RunFor(1.0, 0.05);
  for (const Material& m : r->materials) {
    EXPECT_NEAR(m.textureOffset.x, 0.5f, 1e-3f);
    EXPECT_NEAR(m.textureOffset.y, 0.75f, 1e-3f);  // -0.25 wrapped into [0, 1)
  }
  w.RunFor(1.0, 0.05);
  const float x = r->materials[0].textureOffset.x;  // a whole turn: back at the start
  EXPECT_TRUE(x < 1e-3f || x > 1.0f - 1e-3f) << x;
  EXPECT_LT(x, 1.0f);
}

// The render walk reads a registry of enabled renderers and lights: what is disabled,
// deactivated or destroyed drops out, what comes back returns, and what was enabled
// before the scene existed is found too.
TEST(RenderSceneRegistry, WalkSeesExactlyTheDrawableRenderersAndLights) {
  NullRenderDevice device;
  World w;
  MeshHandle mesh = device.UploadMesh(MakeBox());
  auto piece = [&](const char* name) {
    return &w.Build(name, [&](Object& o) { o.AddComponent<MeshRenderer>().mesh = mesh; });
  };
  Object* early = piece("Early");
  RenderScene scene(w, device);
  Object* a = piece("A");
  Object* b = piece("B");
  Object* c = piece("C");
  Object& lamp = w.Build("Lamp", [](Object& o) { o.AddComponent<LightComponent>(); });
  RenderList list;
  auto count = [&] {
    scene.Build(list);
    return list.items.size();
  };
  EXPECT_EQ(count(), 4u);
  EXPECT_EQ(list.pointLights.size(), 1u);
  b->GetComponent<MeshRenderer>()->SetEnabled(false);
  c->SetActive(false);
  lamp.SetActive(false);
  EXPECT_EQ(count(), 2u);
  EXPECT_TRUE(list.pointLights.empty());
  w.DestroyNow(*a);
  EXPECT_EQ(count(), 1u);
  b->GetComponent<MeshRenderer>()->SetEnabled(true);
  c->SetActive(true);
  EXPECT_EQ(count(), 3u);
  w.DestroyNow(*early);
  EXPECT_EQ(count(), 2u);
}

// A world that is never drawn (the headless game, the soak) builds and clears scenes for
// ever: the registry keeps no more than twice the renderers that are enabled.
TEST(RenderSceneRegistry, StaysBoundedWhenNothingDraws) {
  NullRenderDevice device;
  World w;
  RenderScene scene(w, device);
  MeshHandle mesh = device.UploadMesh(MakeBox());
  Object& keep = w.Build("Keep", [&](Object& o) { o.AddComponent<MeshRenderer>().mesh = mesh; });
  for (int ride = 0; ride < 200; ++ride) {
    std::vector<Object*> pieces;
    for (int i = 0; i < 50; ++i)
      pieces.push_back(&w.Build("Piece", [&](Object& o) { o.AddComponent<MeshRenderer>().mesh = mesh; }));
    for (Object* p : pieces) w.DestroyNow(*p);
  }
  EXPECT_LE(scene.rendererSlots(), 2u * 51u);
  RenderList list;
  scene.Build(list);
  EXPECT_EQ(list.items.size(), 1u);
  EXPECT_TRUE(keep.GetComponent<MeshRenderer>()->isActiveAndEnabled());
}

}  // namespace
}  // namespace engine
