/*
 * Uploads meshes, textures and font glyphs once, then fills a 3D render list and a 2D canvas from
 * them for a given time t. LoadDemoAssets comes first: its result holds the handles and the glyph
 * table that the builders read and do not change. BuildDemoScene and BuildDemoOverlay clear their
 * target and keep no state between calls, so the same t gives the same content. AddBoxField
 * appends without clearing, so it has to run after BuildDemoScene or its boxes are lost.
 */
#include "demo_scene.h"

#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/primitives.h"
#include "engine/ui/font.h"

namespace demo {
namespace {

using engine::Material;
using engine::RenderItem;
using engine::RenderList;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each glm call multiplies on the right, so a vertex is scaled first, then turned about z, x and
// y, and moved last. The scale therefore stretches a mesh along its own axes and leaves the
// position alone.
glm::mat4 Trs(glm::vec3 position, glm::vec3 eulerDegrees = glm::vec3(0.0f), glm::vec3 scale = glm::vec3(1.0f)) {
  // Euler order of the engine: Ry * Rx * Rz.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(eulerDegrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(eulerDegrees.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(eulerDegrees.z), glm::vec3(0, 0, 1));
  return glm::scale(m, scale);
}

Material Colored(glm::vec3 rgb, float specular = 0.25f) {
  Material m;
  m.baseColor = glm::vec4(rgb, 1.0f);
  m.specular = specular;
  return m;
}

// After an early return the glyph table stays empty, which DrawText tests before it uses the font
// handle. The font and its texture store are local, so metrics and pixels are copied out before
// both end with this function.
void LoadFont(engine::RenderDevice& device, DemoAssets& a) {
  // The interface's font (FreeType), baked at the demo's one size; a missing or damaged
  // file is said in the log by the font and gives no text.
  engine::UiTextures textures;
  std::unique_ptr<engine::Font> font = engine::Font::Load(kFontPath, textures);
  if (font->drawsBoxes()) return;
  a.fontHeight = 28.0f;
  const engine::FontAtlas& baked = font->AtlasFor(a.fontHeight);
  const engine::UiTexture* pixels = textures.Get(baked.texture);
  if (!pixels) return;
  // One entry for each code from 32 to 126, 95 in all, so DrawText can index by character minus
  // 32: 'A' is 65 and sits at entry 33.
  for (char32_t c = 32; c < 127; ++c) {
    const engine::FontGlyph* g = baked.Find(c);
    // A code the atlas lacks still needs an entry, or the later characters would shift by one. It
    // gets the space's glyph or, failing that, an empty quad that advances half the font height,
    // 14 pixels here.
    if (!g) g = baked.Find(U' ');
    a.glyphs.push_back(g ? DemoAssets::Glyph{g->x0, g->y0, g->x1, g->y1, g->uv.x, g->uv.y, g->uv.z, g->uv.w, g->advance}
                         : DemoAssets::Glyph{0, 0, 0, 0, 0, 0, 0, 0, 0.5f * a.fontHeight});
  }
  engine::Image atlas(pixels->width, pixels->height, 1);
  atlas.pixels = pixels->pixels;
  engine::TextureOptions options;
  // Smaller mip levels would blend neighbouring glyphs together, and repeating would let one edge
  // of the atlas bleed into the opposite one.
  options.mipmaps = false;
  options.repeat = false;
  a.font = device.UploadTexture(atlas, options);
}

void DrawText(const DemoAssets& a, engine::Canvas2D& canvas, glm::vec2 pen, const std::string& text,
              const glm::vec4& color, float scale = 1.0f) {
  if (a.glyphs.empty()) return;
  for (char ch : text) {
    // Bytes of a multi-byte UTF-8 character fail this test whether char is signed (negative) or
    // unsigned (above 126), so they draw nothing, take no space and do not index outside the
    // table.
    if (ch < 32 || ch > 126) continue;
    const DemoAssets::Glyph& g = a.glyphs[static_cast<std::size_t>(ch - 32)];
    const engine::Rect r{pen.x + g.x0 * scale, pen.y + g.y0 * scale, (g.x1 - g.x0) * scale, (g.y1 - g.y0) * scale};
    canvas.DrawTexturedRect(r, a.font, {g.u0, g.v0}, {g.u1, g.v1}, color);
    pen.x += g.advance * scale;
  }
}

}  // namespace

DemoAssets LoadDemoAssets(engine::RenderDevice& device) {
  DemoAssets a;
  a.box = device.UploadMesh(engine::MakeBox());
  a.ramp = device.UploadMesh(engine::MakeRamp(4.0f, 6.0f, 1.5f));
  a.cylinder = device.UploadMesh(engine::MakeCylinder(0.5f, 2.0f, 32));
  a.sphere = device.UploadMesh(engine::MakeSphere(0.5f, 32, 20));
  a.capsule = device.UploadMesh(engine::MakeCapsule(0.5f, 2.0f, 32, 8));
  a.ground = device.UploadMesh(engine::MakePlane(400.0f, 400.0f, glm::vec2(100.0f), 8));
  a.road = device.UploadMesh(engine::MakePlane(6.0f, 400.0f, glm::vec2(1.0f, 40.0f), 1));
  a.shadow = device.UploadMesh(engine::MakePlane(1.0f, 1.0f));
  a.checker = device.UploadTexture(engine::MakeCheckerImage(128, 2, {0.52f, 0.6f, 0.42f, 1}, {0.44f, 0.53f, 0.36f, 1}));
  a.stripes = device.UploadTexture(
      engine::MakeStripeImage(128, 1, {0.93f, 0.93f, 0.9f, 1}, {0.3f, 0.3f, 0.32f, 1}, false));
  a.noise = device.UploadTexture(engine::MakeNoiseImage(256, 8, 7, {0.55f, 0.35f, 0.2f, 1}, {0.85f, 0.62f, 0.3f, 1}));
  engine::TextureOptions clamp;
  clamp.repeat = false;
  a.blob = device.UploadTexture(engine::MakeBlobShadowImage(64), clamp);
  LoadFont(device, a);
  return a;
}

void BuildDemoScene(const DemoAssets& a, float t, RenderList& list) {
  list.Clear();
  // Camera behind the start line, slowly swinging left and right, looking down the course (+z).
  const float swing = std::sin(t * 0.4f) * 12.0f;
  list.camera.position = glm::vec3(-3.0f, 4.5f, -12.0f);
  // The yaw runs from 0 to 24 degrees, there and back in about 15.7 s. The product applies the
  // pitch first and then the yaw about the world's y axis, which keeps the horizon level.
  list.camera.rotation = glm::angleAxis(glm::radians(12.0f + swing), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(14.0f), glm::vec3(1, 0, 0));  // yaw, then pitch down
  list.camera.fieldOfView = 60.0f;
  list.camera.nearPlane = 0.3f;
  list.camera.farPlane = 500.0f;

  list.sun.direction = glm::vec3(-0.45f, -0.75f, 0.5f);
  list.sun.color = glm::vec3(1.0f, 0.95f, 0.85f);
  list.sun.intensity = 1.1f;
  list.ambient.skyColor = glm::vec3(0.6f, 0.7f, 0.85f);
  list.ambient.groundColor = glm::vec3(0.4f, 0.36f, 0.3f);
  list.ambient.intensity = 0.55f;
  list.sky.horizonColor = glm::vec3(0.8f, 0.86f, 0.92f);
  list.sky.zenithColor = glm::vec3(0.22f, 0.45f, 0.82f);
  list.fog.mode = engine::FogMode::Linear;
  // Distant items fade into the sky's own horizon colour. The fog is full at 160, well before the
  // far plane at 500, so the cut there does not show.
  list.fog.color = list.sky.horizonColor;
  list.fog.start = 25.0f;
  list.fog.end = 160.0f;

  // Ground and a road with scrolling stripes.
  Material ground;
  ground.texture = a.checker;
  ground.specular = 0.0f;
  list.items.push_back({a.ground, ground, Trs({0, 0, 0})});
  Material road;
  road.texture = a.stripes;
  road.textureOffset = glm::vec2(0.0f, t * 0.5f);
  road.specular = 0.1f;
  // Lifted by 0.01 so that road and ground do not share a plane and flicker. The blob shadow
  // overlaps the road's edge and lies at 0.02 for the same reason.
  list.items.push_back({a.road, road, Trs({0, 0.01f, 0})});

  // A ramp climbing along +z.
  Material ramp = Colored({0.95f, 0.55f, 0.15f});
  ramp.texture = a.noise;
  list.items.push_back({a.ramp, ramp, Trs({0, 0.75f, 10})});
  // Boxes: a stack on the left, a crate row on the right.
  list.items.push_back({a.box, Colored({0.8f, 0.2f, 0.2f}), Trs({-6, 1, 6}, {0, 20, 0}, {2, 2, 2})});
  list.items.push_back({a.box, Colored({0.9f, 0.85f, 0.2f}), Trs({-6, 2.75f, 6}, {0, 35, 0}, {1.5f, 1.5f, 1.5f})});
  for (int i = 0; i < 4; ++i) {
    Material crate = Colored({0.6f, 0.45f, 0.3f}, 0.05f);
    crate.texture = a.noise;
    crate.textureTiling = glm::vec2(0.5f);
    list.items.push_back({a.box, crate, Trs({6.5f, 0.5f, 4.0f + 2.5f * static_cast<float>(i)}, {0, 10.0f * i, 0})});
  }
  // Cylinder, sphere (with a blob shadow), capsule.
  list.items.push_back({a.cylinder, Colored({0.2f, 0.45f, 0.9f}), Trs({-3.5f, 1, 16})});
  // The radius is 0.5 * 1.6 = 0.8 and the centre moves between 0.9 and 1.2, so the lowest point
  // stays 0.1 to 0.4 above the ground. abs turns the sine into bounces, one about every 1.57 s.
  list.items.push_back({a.sphere, Colored({0.9f, 0.25f, 0.5f}, 0.6f), Trs({3.0f, 0.9f + 0.3f * std::abs(std::sin(t * 2.0f)), 3.0f}, {}, glm::vec3(1.6f))});
  Material shadow;
  shadow.texture = a.blob;
  shadow.alphaBlend = true;
  shadow.unlit = true;
  shadow.specular = 0.0f;
  list.items.push_back({a.shadow, shadow, Trs({3.0f, 0.02f, 3.0f}, {}, glm::vec3(2.2f, 1, 2.2f))});
  list.items.push_back({a.capsule, Colored({0.3f, 0.8f, 0.35f}), Trs({4.5f, 1, 15}, {0, 0, 15})});
  // A glass pane (blended) in front of the ramp's side.
  Material glass = Colored({0.6f, 0.85f, 1.0f}, 0.8f);
  glass.baseColor.a = 0.35f;
  glass.alphaBlend = true;
  list.items.push_back({a.box, glass, Trs({-1.5f, 1.25f, 2.0f}, {0, -25, 0}, {2.5f, 2.5f, 0.15f})});
  // Pillars running into the fog.
  for (int i = 0; i < 14; ++i) {
    // Runs from 25 to 25 + 12 * 13 = 181; with the camera at z = -12 the last pillars stand beyond
    // the fog's end.
    const float z = 25.0f + 12.0f * static_cast<float>(i);
    list.items.push_back({a.box, Colored({0.85f, 0.85f, 0.88f}), Trs({-5.0f, 2.0f, z}, {}, {0.8f, 4.0f, 0.8f})});
    list.items.push_back({a.box, Colored({0.85f, 0.85f, 0.88f}), Trs({5.0f, 2.0f, z}, {}, {0.8f, 4.0f, 0.8f})});
  }
  // Two point lights with glowing markers.
  const engine::PointLight warm{{-1.8f, 1.0f, 6.0f}, {1.0f, 0.55f, 0.2f}, 2.5f, 7.0f};
  const engine::PointLight cool{{3.0f, 1.2f, 12.0f + 2.0f * std::sin(t)}, {0.2f, 0.8f, 1.0f}, 2.5f, 7.0f};
  for (const engine::PointLight& p : {warm, cool}) {
    list.pointLights.push_back(p);
    Material bulb;
    bulb.baseColor = glm::vec4(p.color, 1.0f);
    bulb.unlit = true;
    bulb.emissive = p.color * 0.4f;
    list.items.push_back({a.sphere, bulb, Trs(p.position, {}, glm::vec3(0.3f))});
  }
}

void BuildDemoOverlay(const DemoAssets& a, float t, glm::vec2 viewport, engine::Canvas2D& canvas) {
  canvas.Clear();
  // Top-left panel with a title and two bars.
  canvas.FillRoundedRect({16, 16, 300, 118}, 14, {0.05f, 0.07f, 0.1f, 0.6f});
  DrawText(a, canvas, {32, 52}, "Render demo", {1, 1, 1, 1});
  const float speed = 0.5f + 0.5f * std::sin(t);
  canvas.FillRect({32, 72, 260, 14}, {1, 1, 1, 0.2f});
  canvas.FillRect({32, 72, 260 * speed, 14}, {0.3f, 0.85f, 0.4f, 1});
  canvas.FillRect({32, 100, 260, 14}, {1, 1, 1, 0.2f});
  canvas.FillRect({32, 100, 180, 14}, {0.95f, 0.6f, 0.15f, 1});
  // Radial gauge, bottom right: 0 at the top, filling clockwise.
  const glm::vec2 centre(viewport.x - 110, viewport.y - 110);
  canvas.FillArc(centre, 0, 92, 0, 360, {0.05f, 0.07f, 0.1f, 0.55f});
  canvas.FillArc(centre, 62, 84, 0, 360, {1, 1, 1, 0.18f});
  canvas.FillArc(centre, 62, 84, 0, 360.0f * 0.7f, {0.2f, 0.75f, 1.0f, 1});
  DrawText(a, canvas, centre + glm::vec2(-22, 10), "70%", {1, 1, 1, 1});
  // A textured swatch and a strip clipped by a scissor (scrolling inside its box).
  canvas.DrawTexturedRect({viewport.x - 196, 16, 80, 80}, a.checker, {0, 0}, {2, 2});
  canvas.DrawTexturedRect({viewport.x - 100, 16, 80, 80}, a.noise);
  // Needs the matching PopScissor below, or the arrow drawn afterwards would be clipped to this
  // strip too.
  canvas.PushScissor({16, viewport.y - 60, 280, 40});
  canvas.FillRect({16, viewport.y - 60, 280, 40}, {0, 0, 0, 0.45f});
  // x starts at 296, the strip's right edge, and falls by 80 pixels a second towards -264; after
  // 560 / 80 = 7 s it jumps back.
  DrawText(a, canvas, {16 + 280 - std::fmod(t * 80.0f, 560.0f), viewport.y - 30}, "clipped ticker text", {1, 0.9f, 0.3f, 1});
  canvas.PopScissor();
  // A free triangle list: a coloured arrow.
  const glm::vec2 c(viewport.x * 0.5f, 40);
  const engine::CanvasVertex arrow[] = {
      {c + glm::vec2(-24, 14), {0, 0}, {1, 0.3f, 0.3f, 0.9f}},
      {c + glm::vec2(0, -16), {0, 0}, {1, 0.9f, 0.3f, 0.9f}},
      {c + glm::vec2(24, 14), {0, 0}, {1, 0.3f, 0.3f, 0.9f}},
  };
  canvas.DrawTriangles(arrow);
}

void AddBoxField(const DemoAssets& a, int count, RenderList& list) {
  // Side of the smallest square grid that holds count boxes. A count of 10 gives 4, and box 5
  // lands in column 1, row 1, at x = (1 - 2) * 2.5 = -2.5 and z = 8.5. A count of 0 gives side 0,
  // but then the loop that divides by it does not run.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side - side / 2) * 2.5f;
    const float z = 6.0f + static_cast<float>(i / side) * 2.5f;
    Material m = Colored({0.3f + 0.05f * static_cast<float>(i % 10), 0.5f, 0.7f});
    if (i % 3 == 0) m.texture = a.noise;
    list.items.push_back({a.box, m, Trs({x, 0.5f, z}, {0, 7.0f * static_cast<float>(i), 0})});
  }
}

}  // namespace demo
