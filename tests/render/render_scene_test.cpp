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

}  // namespace
}  // namespace engine
