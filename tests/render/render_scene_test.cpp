// The render scene as a world service: one that goes before its world withdraws itself,
// so cameras leaving later find no scene (this crashed under AddressSanitizer).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/render/null_render_device.h"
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

}  // namespace
}  // namespace engine
