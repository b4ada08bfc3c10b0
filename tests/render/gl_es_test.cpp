// The same frame drawn on a desktop OpenGL 3.3 context and on an OpenGL ES 3.0 one (the
// phones' API; Mesa provides both through SDL) must come out the same: one set of
// shaders serves both. Skips when either context cannot be made here.
#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"

namespace engine {
namespace {

// Draws one fixed scene through two graphics APIs and compares the images pixel by pixel.
// DrawFrame does a full round for one API: it makes a hidden window and a renderer, uploads meshes
// and a texture, draws, and returns the pixels read back. The two rounds run one after the other
// and share no GL objects, so just the images outlive them. An empty result means that no context
// could be made, and the reason is in the string passed in.
constexpr int kSize = 96;

// A frame using every pass: lit and textured items, the sun's shadow, two point
// lights, fog, the sky, a see-through box, particles and both screen filters.
std::optional<Image> DrawFrame(GlApi api, std::string* why) {
  // SDL picks its video driver when video starts up, so the variable must be set before the window
  // is made. A display or driver that is already configured is left alone.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions o;
  o.width = o.height = kSize;
  o.hidden = true;
  o.vsync = false;
  o.resizable = false;
  o.api = api;
  auto window = Window::Create(o, why);
  if (!window) return std::nullopt;
  // Declared after the window and therefore destroyed before it, while the GL context that its
  // objects belong to still exists.
  auto renderer = Renderer::Create({}, why);
  if (!renderer) return std::nullopt;
  const MeshHandle ground = renderer->UploadMesh(MakePlane(40, 40));
  const MeshHandle box = renderer->UploadMesh(MakeBox());
  const MeshHandle ball = renderer->UploadMesh(MakeSphere(0.8f, 32, 16));
  Image checker = MakeCheckerImage(64, 8, {0.9f, 0.9f, 0.9f, 1}, {0.25f, 0.35f, 0.25f, 1});
  const TextureHandle texture = renderer->UploadTexture(checker);

  RenderList list;
  list.camera.position = {0, 4, -7};
  // From (0, 4, -7) this direction leads to (0, 0.5, 0), the middle of the scene just above the
  // ground.
  list.camera.rotation = LookRotation(glm::vec3(0, -3.5f, 7));
  list.camera.aspect = 1.0f;
  list.sun = {{0.4f, -1.0f, 0.5f}, {1.0f, 0.95f, 0.85f}, 1.1f};
  list.fog = {FogMode::Linear, {0.7f, 0.8f, 0.9f}, 8.0f, 40.0f, 0.01f};
  list.pointLights = {{{2, 1, 0}, {1, 0.2f, 0.1f}, 4.0f, 4.0f}, {{-2, 1, 1}, {0.2f, 0.4f, 1}, 4.0f, 4.0f}};
  Material ground_m;
  ground_m.texture = texture;
  ground_m.textureTiling = {6, 6};
  ground_m.textureOffset = {0.25f, 0.1f};
  list.items.push_back({ground, ground_m, glm::mat4(1.0f)});
  Material red;
  red.baseColor = {0.85f, 0.15f, 0.1f, 1};
  list.items.push_back({box, red, glm::translate(glm::mat4(1.0f), {0, 1.5f, 1})});
  Material shiny;
  shiny.baseColor = {0.9f, 0.9f, 0.95f, 1};
  shiny.specular = 0.8f;
  list.items.push_back({ball, shiny, glm::translate(glm::mat4(1.0f), {-1.8f, 0.8f, 0})});
  Material glass;
  glass.baseColor = {0.3f, 0.7f, 1.0f, 0.45f};
  glass.alphaBlend = true;
  list.items.push_back({box, glass, glm::translate(glm::mat4(1.0f), {1.8f, 0.5f, -1})});
  list.billboards = {{{0.5f, 0.4f, -2}, 1.2f, {0.9f, 0.85f, 0.8f, 0.7f}}, {{-0.5f, 0.6f, -2.5f}, 0.8f, {1, 0.6f, 0.2f, 0.8f}}};
  list.filters.radialBlur = {true, 0.15f, {0.5f, 0.5f}, 8};
  list.filters.linearLight = {true, {0.6f, 0.55f, 0.45f, 1}, 0.3f};
  const glm::ivec2 size = window->DrawableSize();
  renderer->DrawScene(list, size);
  // Read without a buffer swap in between, because the back buffer's contents are undefined after
  // one.
  Image img = ReadFramebuffer(size);
  renderer->DestroyMesh(ground);
  renderer->DestroyMesh(box);
  renderer->DestroyMesh(ball);
  renderer->DestroyTexture(texture);
  return img;
}

TEST(GlEsContext, TheSameFrameComesOutTheSameOnDesktopGlAndGlEs) {
  log::SetQuiet(std::getenv("GL_ES_TEST_LOG") == nullptr);
  std::string why;
  // The desktop window and renderer are already gone when the second call makes its own.
  const std::optional<Image> desktop = DrawFrame(GlApi::Desktop33, &why);
  if (!desktop) GTEST_SKIP() << "no OpenGL 3.3 context: " << why;
  const std::optional<Image> es = DrawFrame(GlApi::Es30, &why);
  if (!es) GTEST_SKIP() << "no OpenGL ES 3.0 context: " << why;
  // The loop reads both images with the desktop image's coordinates, so a size mismatch has to end
  // the test here.
  ASSERT_EQ(desktop->width, es->width);
  ASSERT_EQ(desktop->height, es->height);
  long total = 0;
  int worst = 0, differing = 0;
  for (int y = 0; y < desktop->height; ++y)
    for (int x = 0; x < desktop->width; ++x) {
      const glm::ivec4 a(desktop->Pixel(x, y)), b(es->Pixel(x, y));
      int d = 0;
      // A pixel's difference is its largest one over red, green and blue; alpha is left out. For
      // (10, 20, 30) against (12, 20, 25) that is max(2, 0, 5) = 5, which also counts as
      // differing. Signed ints let the subtraction go below zero.
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c]));
      total += d;
      worst = std::max(worst, d);
      if (d > 3) ++differing;
    }
  // Two limits catch two kinds of drift: the mean notices a slight shift over the whole frame, the
  // count a few pixels that are far off. At 96 x 96 = 9216 pixels the differences must sum to less
  // than 4608, and at most 46 pixels may be off by more than 3.
  const double mean = static_cast<double>(total) / (desktop->width * desktop->height);
  EXPECT_LT(mean, 0.5) << "mean channel difference";
  EXPECT_LE(differing, desktop->width * desktop->height / 200) << "pixels off by more than 3 (worst " << worst << ")";
  // Not a blank frame on both: the scene is there.
  const glm::ivec4 centre(desktop->Pixel(kSize / 2, kSize / 2));
  EXPECT_GT(centre.r + centre.g + centre.b, 60);
}

}  // namespace
}  // namespace engine
