#pragma once
// The render demo's scene: shared by the demo program and the frame benchmark.
#include <vector>

#include "engine/render/canvas_2d.h"
#include "engine/render/render_device.h"
#include "engine/render/render_list.h"

namespace demo {

struct DemoAssets {
  engine::MeshHandle box, ramp, cylinder, sphere, capsule, ground, road, shadow;
  engine::TextureHandle checker, stripes, noise, blob, font;
  struct Glyph {
    float x0, y0, x1, y1;  // quad relative to the pen, pixels
    float u0, v0, u1, v1;
    float advance;
  };
  std::vector<Glyph> glyphs;  // ' ' to '~'
  float fontHeight = 0;
};

// Uploads the demo's meshes and textures (the font needs DejaVuSans; without it no text).
DemoAssets LoadDemoAssets(engine::RenderDevice& device);

// The scene at time t seconds.
void BuildDemoScene(const DemoAssets& assets, float t, engine::RenderList& list);

// The overlay: panels, bars, a radial gauge, a clipped strip, text.
void BuildDemoOverlay(const DemoAssets& assets, float t, glm::vec2 viewport, engine::Canvas2D& canvas);

// Adds `count` boxes in a grid (for the frame benchmark).
void AddBoxField(const DemoAssets& assets, int count, engine::RenderList& list);

}  // namespace demo
