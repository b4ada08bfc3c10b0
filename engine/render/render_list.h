#pragma once
// Everything one frame of the 3D scene needs, as plain data filled by the caller.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/billboard_set.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/handles.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_quality.h"
#include "engine/render/screen_filters.h"

namespace engine {

struct RenderItem {
  MeshHandle mesh;
  Material material;
  glm::mat4 model{1.0f};  // local to world
};

struct RenderList {
  static constexpr int kMaxPointLights = 4;

  Camera camera;
  DirectionalLight sun;
  std::vector<PointLight> pointLights;  // the first kMaxPointLights are used
  AmbientLight ambient;
  Fog fog;
  Sky sky;
  glm::vec3 clearColor{0.0f};  // shown where nothing is drawn when the sky is off
  std::vector<RenderItem> items;
  ScreenFilters filters;  // applied over the finished scene
  std::vector<Billboard> billboards;  // particles, drawn after the transparent items
  RenderQuality quality;              // shadow map, render scale (the rest is applied in Build)

  void Clear() {
    pointLights.clear();
    items.clear();
    billboards.clear();
  }
};

}  // namespace engine
