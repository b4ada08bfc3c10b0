// Renders tiny scenes through a real GL context (SDL's offscreen driver in CI) and reads
// pixels back. Every test skips when no GL 3.3 context can be made on this machine.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, Mesa's software driver leaks a few bytes from a library it
// unloads before the leak check runs, so the checker can neither name nor be told to
// suppress them: this binary runs without the leak check; every other check stays on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace engine {
namespace {

// Draws small scenes with a real Renderer and compares single pixels with colours worked out by
// hand. One window and one renderer serve the whole suite, while SetUp gives each test a fresh,
// unlit scene in list_. A test fills that scene, calls Draw to render it and read it back, and
// samples the image with At or Pixel. Since the renderer outlives the tests, they destroy the
// meshes and textures they upload, and a test that resizes the window must restore it.
constexpr int kSize = 64;

// The statics are raw pointers owned by the suite: SetUpTestSuite fills them and TearDownTestSuite
// deletes them. A null renderer_ is the sign that no context could be made, whichever of the two
// creation steps failed.
class GlRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = kSize;
    o.height = kSize;
    o.hidden = true;
    o.vsync = false;
    o.resizable = false;
    std::string error;
    window_ = Window::Create(o, &error).release();
    // The renderer needs the window's GL context, so it is tried after the window succeeded. Both
    // steps write to the same error string, which then holds the reason for the skip.
    if (window_ != nullptr) renderer_ = Renderer::Create({}, &error).release();
    if (renderer_ == nullptr) skipReason_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    // The renderer goes first, while the context its GL objects live in still exists. Deleting
    // null is harmless when creation failed.
    delete renderer_;
    delete window_;
    delete skipReason_;
    // Cleared so that a repeated run in the same process starts from null and does not mistake a
    // deleted renderer for a working one.
    renderer_ = nullptr;
    window_ = nullptr;
    skipReason_ = nullptr;
  }
  void SetUp() override {
    // A skip in SetUp stops the test body from running, but TearDown still runs, which is why
    // TearDown checks the pointer again.
    if (renderer_ == nullptr) GTEST_SKIP() << "no GL context: " << (skipReason_ ? *skipReason_ : "");
    size_ = window_->DrawableSize();
    // A plain scene: camera at the origin looking +z, grey sky, no sun, no ambient.
    list_ = RenderList{};
    // Without light a lit material would come out black, so in this base scene colour comes from
    // unlit materials and the sky. Equal horizon and zenith colours make the sky flat: 0.5 * 255
    // rounds to 128 at every pixel.
    list_.sky.horizonColor = list_.sky.zenithColor = glm::vec3(0.5f);
    list_.sky.sun = false;
    list_.sun.intensity = 0.0f;
    list_.ambient.intensity = 0.0f;
    list_.camera.aspect = 1.0f;
  }
  void TearDown() override {
    // Swapped after the test has read its pixels, since the back buffer is undefined after a swap.
    if (renderer_ != nullptr) window_->SwapBuffers();
  }

  // The canvas goes over the finished scene, and the readback comes last so that it holds both.
  Image Draw(const Canvas2D* canvas = nullptr) {
    renderer_->DrawScene(list_, size_);
    if (canvas != nullptr) renderer_->DrawCanvas(*canvas, size_);
    return ReadFramebuffer(size_);
  }
  // Pixel at a fraction of the image (0,0 top-left).
  glm::ivec4 At(const Image& img, float fx, float fy) const {
    // Scaling by width - 1 keeps a fraction of 1 inside the image: at 64 pixels, 1.0 gives column
    // 63 and 0.5 gives 31.5, cut to 31.
    return glm::ivec4(img.Pixel(static_cast<int>(fx * static_cast<float>(img.width - 1)),
                                static_cast<int>(fy * static_cast<float>(img.height - 1))));
  }
  // Appends to the list, so tests that draw several cases clear the items between them.
  void AddItem(MeshHandle mesh, const Material& m, const glm::mat4& model) { list_.items.push_back({mesh, m, model}); }
  // Skips lighting, so the base colour reaches the screen unchanged and can be checked to within a
  // step or two.
  static Material Unlit(glm::vec3 rgb) {
    Material m;
    m.baseColor = glm::vec4(rgb, 1.0f);
    m.unlit = true;
    return m;
  }

  static Window* window_;
  static Renderer* renderer_;
  static std::string* skipReason_;
  glm::ivec2 size_{kSize};
  RenderList list_;
};

Window* GlRenderTest::window_ = nullptr;
Renderer* GlRenderTest::renderer_ = nullptr;
std::string* GlRenderTest::skipReason_ = nullptr;

// Each channel may be off by up to the tolerance, inclusive; alpha is not compared. Signed
// components keep the differences from wrapping.
MATCHER_P2(NearColor, rgb, tolerance, "") {
  const glm::ivec4 c = arg;
  return std::abs(c.r - rgb.r) <= tolerance && std::abs(c.g - rgb.g) <= tolerance && std::abs(c.b - rgb.b) <= tolerance;
}

const glm::ivec3 kSkyGrey(128, 128, 128);  // sRGB 0.5 round trip

TEST_F(GlRenderTest, UnlitBoxAheadCoversTheCentreAndSkyFillsTheRest) {
  const MeshHandle box = renderer_->UploadMesh(MakeBox());
  AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
  const Image img = Draw();
  EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(glm::ivec3(255, 0, 0), 1));
  // The fraction 0.02 lands on pixel (1, 1), well clear of the box.
  EXPECT_THAT(At(img, 0.02f, 0.02f), NearColor(kSkyGrey, 2));
  EXPECT_EQ(renderer_->Stats().itemsDrawn, 1);
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, PlusXAppearsOnTheRightAndPlusYAtTheTop) {
  const MeshHandle box = renderer_->UploadMesh(MakeBox({0.5f, 0.5f, 0.5f}));
  AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {1.2f, 0, 5}));
  AddItem(box, Unlit({0, 1, 0}), glm::translate(glm::mat4(1.0f), {0, 1.2f, 5}));
  const Image img = Draw();
  // With the 60-degree view, x = 1.2 at 5 m falls 0.5 * (1.2 / 5) / tan(30 degrees), about 0.21,
  // from the centre. The mirrored points must show sky, so a flipped axis fails twice.
  EXPECT_THAT(At(img, 0.5f + 0.21f, 0.5f), NearColor(glm::ivec3(255, 0, 0), 1));
  EXPECT_THAT(At(img, 0.5f - 0.21f, 0.5f), NearColor(kSkyGrey, 2));
  EXPECT_THAT(At(img, 0.5f, 0.5f - 0.21f), NearColor(glm::ivec3(0, 255, 0), 1));
  EXPECT_THAT(At(img, 0.5f, 0.5f + 0.21f), NearColor(kSkyGrey, 2));
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, BackFacesAreCulledUnlessDoubleSided) {
  const MeshHandle plane = renderer_->UploadMesh(MakePlane(4, 4));
  struct Case {
    const char* name;
    float cameraY;
    float pitch;
    bool doubleSided;
    bool visible;
  };
  const Case cases[] = {
      {"from above", 3, 90, false, true},
      {"from below", -3, -90, false, false},
      {"from below, double-sided", -3, -90, true, true},
  };
  for (const Case& c : cases) {
    list_.items.clear();
    list_.camera.position = {0, c.cameraY, 0};
    // A pitch of +90 degrees turns the +z view straight down and -90 straight up. The camera thus
    // faces the plane in all three cases, and the last two differ in doubleSided alone.
    list_.camera.rotation = glm::angleAxis(glm::radians(c.pitch), glm::vec3(1, 0, 0));
    Material m = Unlit({0, 0, 1});
    m.doubleSided = c.doubleSided;
    AddItem(plane, m, glm::mat4(1.0f));
    const Image img = Draw();
    const glm::ivec3 expected = c.visible ? glm::ivec3(0, 0, 255) : kSkyGrey;
    EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(expected, 2)) << c.name;
  }
  renderer_->DestroyMesh(plane);
}

TEST_F(GlRenderTest, SunLightsTheSideFacingIt) {
  const MeshHandle sphere = renderer_->UploadMesh(MakeSphere(1.0f, 48, 24));
  Material white;
  // Without a highlight the brightness depends just on how far the surface turns toward the sun.
  white.specular = 0.0f;
  AddItem(sphere, white, glm::translate(glm::mat4(1.0f), {0, 0, 4}));
  list_.sun.direction = {-1, 0, 0};  // travelling towards -x: comes from the right
  list_.sun.color = glm::vec3(1.0f);
  list_.sun.intensity = 1.0f;
  const Image img = Draw();
  // The two samples mirror each other about the sphere's middle, so one surface leans toward the
  // sun and the other away from it.
  const glm::ivec4 right = At(img, 0.5f + 0.15f, 0.5f), left = At(img, 0.5f - 0.15f, 0.5f);
  EXPECT_GT(right.r, 150);
  EXPECT_LT(left.r, 5);  // no ambient: the far side is black
  renderer_->DestroyMesh(sphere);
}

TEST_F(GlRenderTest, LinearFogReachesItsColourAtTheEnd) {
  const MeshHandle box = renderer_->UploadMesh(MakeBox());
  list_.fog.mode = FogMode::Linear;
  list_.fog.color = {0, 1, 0};
  struct Case {
    float start, end;
    glm::ivec3 expected;
  };
  // The box face is 4.5 m away.
  for (const Case& c : {Case{10, 20, {255, 0, 0}}, Case{0, 4, {0, 255, 0}}}) {
    list_.items.clear();
    list_.fog.start = c.start;
    list_.fog.end = c.end;
    AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
    EXPECT_THAT(At(Draw(), 0.5f, 0.5f), NearColor(c.expected, 1)) << c.start << ".." << c.end;
  }
  // Half way, the mix happens in linear light: about 0.73 in sRGB for each channel.
  list_.items.clear();
  list_.fog.start = 0.0f;
  // The fog share is 4.5 / 9 = 0.5. Mixing the encoded values instead of linear light would give
  // 128, far outside the tolerance.
  list_.fog.end = 9.0f;
  AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
  EXPECT_THAT(At(Draw(), 0.5f, 0.5f), NearColor(glm::ivec3(186, 186, 0), 3));
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, SkyRunsFromHorizonToZenith) {
  list_.sky.horizonColor = {1, 1, 1};
  list_.sky.zenithColor = {0, 0, 1};
  list_.sky.exponent = 1.0f;
  // The view spans 60 degrees from top to bottom, so it now runs from the horizon to 60 degrees
  // up.
  list_.camera.rotation = glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0));  // look up 30 degrees
  const Image img = Draw();
  const glm::ivec4 top = At(img, 0.5f, 0.0f), bottom = At(img, 0.5f, 1.0f);
  EXPECT_THAT(bottom, NearColor(glm::ivec3(255, 255, 255), 2));  // bottom edge is on the horizon
  EXPECT_LT(top.r, 220);
  // Both sky colours have full blue, so blue stays high at any mix and red alone shows the
  // gradient.
  EXPECT_GT(top.b, 250);
}

TEST_F(GlRenderTest, TextureOffsetAndTilingMoveTheImage) {
  // The front face is 2.5 m away and 4 m wide, while the view there is about 2.9 m wide, so the
  // box fills the image and both samples hit it.
  const MeshHandle box = renderer_->UploadMesh(MakeBox({4, 4, 1}));
  Image strip(2, 1, 4);
  strip.SetPixel(0, 0, {255, 0, 0, 255});
  strip.SetPixel(1, 0, {0, 0, 255, 255});
  TextureOptions nearest;
  // Blending between the two texels or shrunken copies would mix red and blue; nearest sampling
  // keeps them pure.
  nearest.mipmaps = false;
  nearest.smooth = false;
  const TextureHandle tex = renderer_->UploadTexture(strip, nearest);
  ASSERT_TRUE(renderer_->IsValid(tex));
  struct Case {
    glm::vec2 offset;
    glm::ivec3 left, right;
  };
  const glm::ivec3 red(255, 0, 0), blue(0, 0, 255);
  // The samples fall near u = 0.36 and 0.64, one in each texel. An offset of 0.5 moves them to
  // 0.86 and 1.14, and the second wraps round to 0.14, so the colours trade places.
  for (const Case& c : {Case{{0, 0}, red, blue}, Case{{0.5f, 0}, blue, red}}) {
    list_.items.clear();
    Material m = Unlit({1, 1, 1});
    m.texture = tex;
    m.textureOffset = c.offset;
    AddItem(box, m, glm::translate(glm::mat4(1.0f), {0, 0, 3}));
    const Image img = Draw();
    EXPECT_THAT(At(img, 0.3f, 0.5f), NearColor(c.left, 1)) << c.offset.x;
    EXPECT_THAT(At(img, 0.7f, 0.5f), NearColor(c.right, 1)) << c.offset.x;
  }
  renderer_->DestroyTexture(tex);
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, ScreenFiltersBlendLinearLightAndBlurTowardTheCentre) {
  list_.filters.linearLight = {true, {0.75f, 0.5f, 0.25f, 1.0f}, 1.0f};
  Image img = Draw();
  // Red is 0.5 + 1.5 - 1 = 1, green 0.5 + 1 - 1 = 0.5 and blue 0.5 + 0.5 - 1 = 0.
  EXPECT_THAT(At(img, 0.1f, 0.1f), NearColor(glm::ivec3(255, 128, 0), 2));  // 0.5 + 2 * blend - 1
  list_.filters = {};

  const MeshHandle box = renderer_->UploadMesh(MakeBox());
  AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
  img = Draw();
  // The front face reaches 0.5 / 4.5 / tan(30 degrees) * 0.5, about 0.096, from the centre, so its
  // edge is near 0.596. The sharp frame is checked first as the baseline for the blurred one.
  const glm::ivec4 sharp = At(img, 0.62f, 0.5f);  // just right of the box
  EXPECT_THAT(sharp, NearColor(kSkyGrey, 2));
  list_.filters.radialBlur = {true, 1.0f, {0.5f, 0.5f}, 8};
  img = Draw();
  const glm::ivec4 blurred = At(img, 0.62f, 0.5f);
  EXPECT_GT(blurred.r, sharp.r + 20);  // samples toward the centre reach the red box
  EXPECT_LT(blurred.g, sharp.g - 20);
  EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(glm::ivec3(255, 0, 0), 2));  // the centre stays
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, TransparentItemsBlendOverTheScene) {
  const MeshHandle box = renderer_->UploadMesh(MakeBox());
  // A black sky exposes a wrong order: glass blended before the red box is drawn would give a grey
  // of 128, not pink.
  list_.sky.horizonColor = list_.sky.zenithColor = glm::vec3(0.0f);
  Material glass = Unlit({1, 1, 1});
  glass.baseColor.a = 0.5f;
  glass.alphaBlend = true;
  // Added before the opaque box on purpose: the renderer must draw transparent items after opaque
  // ones whatever their place in the list. Half white over red gives 255, 128, 128.
  AddItem(box, glass, glm::translate(glm::mat4(1.0f), {0, 0, 3}));                 // near, see-through
  AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {0, 0, 8}));      // far, opaque
  const Image img = Draw();
  EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(glm::ivec3(255, 128, 128), 2));
  renderer_->DestroyMesh(box);
}

// A box hanging above lit ground throws the sun's shadow straight down (with either
// shadow filter); with the shadow map off (the lowest quality could do that) the
// ground is lit alike.
TEST_F(GlRenderTest, TheSunCastsShadowsFromTheShadowMap) {
  const MeshHandle ground = renderer_->UploadMesh(MakePlane(30, 30));
  const MeshHandle box = renderer_->UploadMesh(MakeBox({2, 1, 2}));
  Material matte;
  // No highlight, so flat ground under a distant sun has the same brightness everywhere outside
  // the shadow; the comparison without a shadow map depends on that.
  matte.specular = 0.0f;
  AddItem(ground, matte, glm::mat4(1.0f));
  AddItem(box, matte, glm::translate(glm::mat4(1.0f), {0, 2.5f, 0}));
  list_.sun.direction = {0.05f, -1.0f, 0.02f};
  list_.sun.color = glm::vec3(1.0f);
  list_.sun.intensity = 1.0f;
  list_.camera.position = {0, 8, -9};
  list_.camera.rotation = LookRotation(glm::vec3(0, -8, 9));
  // The box's underside is at y = 2, and the line of sight to this point passes its near edge at
  // about 1.1, so the camera sees the shaded ground beneath the box. The second point, at x = 4,
  // is well clear of the shadow.
  const auto below = WorldToScreen(list_.camera, {0, 0, 0.3f}, glm::vec2(size_));
  const auto aside = WorldToScreen(list_.camera, {4, 0, 0.3f}, glm::vec2(size_));
  // Either projection can come back empty, and both are dereferenced below.
  ASSERT_TRUE(below && aside);
  auto pixel = [&](const Image& img, glm::vec3 p) { return glm::ivec4(img.Pixel(static_cast<int>(p.x), static_cast<int>(p.y))); };
  // Four filtered taps and the one-tap program of a reduced view.
  for (const auto& [mapSize, taps] : {std::pair{2048, 4}, std::pair{512, 4}, std::pair{512, 1}}) {
    list_.quality.shadowMapSize = mapSize;
    list_.quality.shadowTaps = taps;
    const Image img = Draw();
    EXPECT_LT(pixel(img, *below).r, 20) << mapSize << " " << taps;  // no ambient: the shadow is black
    EXPECT_GT(pixel(img, *aside).r, 150) << mapSize << " " << taps;
  }
  list_.quality.shadowMapSize = 0;
  const Image off = Draw();
  EXPECT_NEAR(pixel(off, *below).r, pixel(off, *aside).r, 3);
  renderer_->DestroyMesh(ground);
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, BillboardsAreRoundSoftAndBlended) {
  list_.billboards = {{{0, 0, 5}, 2.0f, {1, 0, 0, 1}}};
  Image img = Draw();
  EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(glm::ivec3(255, 0, 0), 2));
  // The sprite covers ±0.2 of the view at 5 m; its corners are cut off round.
  const float edge = 0.5f + 0.5f * (1.0f / 5.0f) / std::tan(glm::radians(30.0f)) * 0.95f;
  EXPECT_THAT(At(img, edge, edge), NearColor(kSkyGrey, 2));
  const glm::ivec4 soft = At(img, 0.5f + (edge - 0.5f) * 0.75f, 0.5f);  // toward the rim: partly sky
  // Red above the sky's 128 shows that the sprite still covers this point, and green above 20 that
  // some sky shines through.
  EXPECT_GT(soft.r, 140);
  EXPECT_GT(soft.g, 20);
  list_.billboards[0].color.a = 0.5f;
  img = Draw();
  // Red is (255 + 128) / 2, about 191, and green and blue are 128 / 2 = 64.
  EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(glm::ivec3(191, 64, 64), 3));  // half over the grey sky
  list_.billboards[0].position.z = -5;  // behind the camera
  img = Draw();
  EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(kSkyGrey, 2));
}

TEST_F(GlRenderTest, AReducedRenderScaleStillFillsTheWindow) {
  const MeshHandle box = renderer_->UploadMesh(MakeBox());
  AddItem(box, Unlit({1, 0, 0}), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
  // 0.5 of the 64-pixel window would be a 32-pixel target, a power of two, which is
  // drawn one pixel smaller (one stretch program for every scale); 0.75 is 48.
  for (float scale : {0.5f, 0.75f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    list_.quality.renderScale = scale;
    const Image img = Draw();
    // The size read back is the window's, not the smaller target's. The corners below would be
    // wrong if the target were not stretched over the whole window.
    EXPECT_EQ(img.width, size_.x);
    EXPECT_THAT(At(img, 0.5f, 0.5f), NearColor(glm::ivec3(255, 0, 0), 1));
    for (const glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)})
      EXPECT_THAT(At(img, corner.x, corner.y), NearColor(kSkyGrey, 2)) << corner.x << ", " << corner.y;
  }
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, CanvasDrawsInTopLeftPixelsWithScissorAndAlphaTextures) {
  list_.sky.horizonColor = list_.sky.zenithColor = glm::vec3(0.0f);
  Canvas2D canvas;
  canvas.FillRect({0, 0, 16, 16}, {0, 1, 0, 1});
  canvas.PushScissor({0, 32, 32, 32});  // bottom-left quarter
  // The rect is 64 wide but the scissor ends at x = 32, so (10, 50) is red and (50, 50) stays
  // black.
  canvas.FillRect({0, 32, 64, 32}, {1, 0, 0, 1});
  canvas.PopScissor();
  Image coverage(1, 1, 1);
  // The single channel acts as coverage: white at 128 / 255 over black gives a grey of 128.
  coverage.pixels[0] = 128;
  const TextureHandle font = renderer_->UploadTexture(coverage);
  canvas.DrawTexturedRect({48, 0, 16, 16}, font, {0, 0}, {1, 1}, {1, 1, 1, 1});
  // Untextured and textured batches take turns (two programs): half-blue over the grey,
  // then grey again.
  canvas.FillRect({48, 0, 8, 16}, {0, 0, 1, 0.5f});
  canvas.DrawTexturedRect({0, 16, 8, 8}, font, {0, 0}, {1, 1}, {1, 1, 1, 1});
  const Image img = Draw(&canvas);
  EXPECT_THAT(glm::ivec4(img.Pixel(4, 4)), NearColor(glm::ivec3(0, 255, 0), 1));
  EXPECT_THAT(glm::ivec4(img.Pixel(4, 24)), NearColor(glm::ivec3(0, 0, 0), 1));
  EXPECT_THAT(glm::ivec4(img.Pixel(10, 50)), NearColor(glm::ivec3(255, 0, 0), 1));
  EXPECT_THAT(glm::ivec4(img.Pixel(50, 50)), NearColor(glm::ivec3(0, 0, 0), 1));  // clipped away
  EXPECT_THAT(glm::ivec4(img.Pixel(58, 8)), NearColor(glm::ivec3(128, 128, 128), 2));
  // Half of the 128 grey leaves 64 in red and green; blue is 64 + 127.5, about 192. The pixel at x
  // = 58 lies beyond the blue rect and keeps its grey.
  EXPECT_THAT(glm::ivec4(img.Pixel(52, 8)), NearColor(glm::ivec3(64, 64, 192), 2));
  EXPECT_THAT(glm::ivec4(img.Pixel(4, 20)), NearColor(glm::ivec3(128, 128, 128), 2));
  // The five draws alternate in texture or scissor, so no two neighbours can merge.
  EXPECT_EQ(renderer_->Stats().canvasBatches, 5);
  renderer_->DestroyTexture(font);
}

TEST_F(GlRenderTest, ScreenshotWritesTheFrame) {
  const MeshHandle box = renderer_->UploadMesh(MakeBox());
  AddItem(box, Unlit({0, 0, 1}), glm::translate(glm::mat4(1.0f), {0, 0, 5}));
  // The frame has to be in the framebuffer, not yet swapped away, when SaveScreenshot runs.
  Draw();
  // The process id keeps test runs going on at the same time from writing the same file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("render_gl_test_" + std::to_string(getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(SaveScreenshot(file, size_, &error)) << error;
  const std::optional<Image> back = LoadImageFile(file, &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->width, size_.x);
  EXPECT_THAT(At(*back, 0.5f, 0.5f), NearColor(glm::ivec3(0, 0, 255), 1));
  std::filesystem::remove(file);
  renderer_->DestroyMesh(box);
}

TEST_F(GlRenderTest, WindowHandsOnEventsAndNotesQuit) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on error.
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  std::vector<Uint32> seen;
  window_->PumpEvents([&](const SDL_Event& e) { seen.push_back(e.type); });
  // Searched for instead of compared as a whole list, because the window system may add events of
  // its own.
  EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_KEYDOWN)), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_QUIT)), seen.end());
  // The quit request stays set after the events have been handed on, until CancelClose withdraws
  // it.
  EXPECT_TRUE(window_->CloseRequested());
  window_->CancelClose();
  EXPECT_FALSE(window_->CloseRequested());
  SDL_Event none;
  // Empties the queue so that the last check sees the no-event result and nothing is left for
  // later tests.
  while (window_->PollEvent(none)) {
  }
  EXPECT_FALSE(window_->PollEvent(none));
}

TEST_F(GlRenderTest, ResizedWindowDrawsAtItsNewSize) {
  window_->SetSize(48, 32);
  // Handles the events the resize produced before the size is read; no callback is needed for
  // that.
  window_->PumpEvents(nullptr);
  const glm::ivec2 resized = window_->DrawableSize();
  EXPECT_EQ(resized, glm::ivec2(48, 32));
  // Draw uses size_ for the scene, the canvas and the readback, so it must follow the window. The
  // camera's aspect stays 1, which is fine because just canvas pixels are checked.
  size_ = resized;
  Canvas2D canvas;
  canvas.FillRect({40, 24, 8, 8}, {1, 0, 1, 1});  // bottom-right corner of the new size
  const Image img = Draw(&canvas);
  EXPECT_EQ(img.width, 48);
  EXPECT_THAT(glm::ivec4(img.Pixel(44, 28)), NearColor(glm::ivec3(255, 0, 255), 1));
  // The window is shared, so the other tests need its square size back, whatever order they run
  // in.
  window_->SetSize(kSize, kSize);
  window_->PumpEvents(nullptr);
}

}  // namespace
}  // namespace engine
