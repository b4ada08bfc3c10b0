/*
 * Turns the registered cameras, lights, particle sets and mesh renderers into one RenderList a
 * frame. Draw calls Build, which copies the scene's settings, picks the camera, fits view and fog
 * to the quality step, then walks the registries; the list then goes to the device.
 * ReportFrameTime feeds the resolution controller, whose scale reaches the list through
 * renderScale.
 */
#include "engine/render/render_scene.h"

#include <algorithm>

#include "engine/render/billboard_set.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/render/image.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"

namespace engine {

RenderScene::RenderScene(World& world, RenderDevice& device)
    : world_(world), device_(device), service_(world.Provide<RenderScene>(this)) {
  RegisterExisting();
}

RenderScene* RenderOf(World& world) { return world.service<RenderScene>(); }

// The key alone decides: a second call with the same key gets the first mesh and never runs its
// own `make`. A handle the device no longer knows is built again and its entry overwritten.
MeshHandle RenderScene::Mesh(const std::string& key, const std::function<MeshData()>& make) {
  auto it = meshes_.find(key);
  if (it != meshes_.end() && device_.IsValid(it->second)) return it->second;
  MeshHandle h = device_.UploadMesh(make());
  meshes_[key] = h;
  return h;
}

TextureHandle RenderScene::Texture(const std::string& key, const std::function<Image()>& make) {
  auto it = textures_.find(key);
  if (it != textures_.end() && device_.IsValid(it->second)) return it->second;
  TextureHandle h = device_.UploadTexture(make());
  textures_[key] = h;
  return h;
}

CameraComponent* RenderScene::mainCamera() const {
  CameraComponent* any = nullptr;
  for (auto it = cameras_.rbegin(); it != cameras_.rend(); ++it) {
    if (!(*it)->isActiveAndEnabled()) continue;
    if ((*it)->isMain) return *it;
    if (!any) any = *it;
  }
  return any;
}

void RenderScene::Build(RenderList& out) {
  out.Clear();
  out.ambient = ambient;
  out.fog = fog;
  out.sky = sky;
  out.sun = sunFallback;
  const ScreenFilters* filters = world_.service<ScreenFilters>();
  out.filters = filters ? *filters : ScreenFilters{};
  // With no active camera out.camera keeps what it held, since Clear leaves it alone.
  if (CameraComponent* cam = mainCamera()) out.camera = cam->ToCamera();
  // Needs the camera and fog already in `out`, as it shortens both.
  ApplyQuality(out);
  // Must come before the renderer walk below, which dereferences every entry without a null check.
  CompactRegistry();
  for (BillboardSet* b : billboards_)
    if (b->isActiveAndEnabled()) out.billboards.insert(out.billboards.end(), b->billboards.begin(), b->billboards.end());
  bool sunSet = false;
  for (LightComponent* l : lights_) {
    if (!l->isActiveAndEnabled()) continue;
    if (l->kind == LightComponent::Kind::Directional) {
      // The first active directional light in the registry is the sun; later ones are ignored.
      if (sunSet) continue;
      sunSet = true;
      out.sun.direction = l->node().forward();
      out.sun.color = l->color;
      out.sun.intensity = l->intensity;
    } else if (l->intensity > 0.0f) {
      out.pointLights.push_back({l->node().position(), l->color, l->intensity, l->range});
    }
  }
  // Nearest point lights first, so the renderer's limit drops the far ones.
  glm::vec3 eye = out.camera.position;
  std::sort(out.pointLights.begin(), out.pointLights.end(), [&](const PointLight& a, const PointLight& b) {
    return glm::length(a.position - eye) < glm::length(b.position - eye);
  });
  out.items.reserve(renderers_.size());
  for (MeshRenderer* r : renderers_) {
    if (!r->isActiveAndEnabled() || !r->mesh || r->materials.empty()) continue;
    out.items.push_back({r->mesh, r->materials.front(), r->node().localToWorld()});
  }
}

// The view reaches no further than the quality's draw distance; linear fog ends before
// it so the cut is never seen.
void RenderScene::ApplyQuality(RenderList& out) const {
  out.quality = quality;
  out.quality.renderScale = renderScale();
  // A view the dynamic resolution has brought well down cannot show the step's shadow
  // detail: half the map, one filtered tap (the upscale softens its edges anyway).
  if (out.quality.renderScale < quality.renderScale * kReducedShadowsBelow) {
    // 2048 becomes 1024, but halving stops at 256 and a map already smaller keeps its size, so 0
    // (no shadows) stays 0.
    out.quality.shadowMapSize = std::max(out.quality.shadowMapSize / 2, std::min(out.quality.shadowMapSize, 256));
    out.quality.shadowTaps = 1;
  }
  // At least one unit past the near plane, so the far plane cannot end up in front of it.
  const float reach = std::max(quality.drawDistance, out.camera.nearPlane + 1.0f);
  if (out.camera.farPlane > reach) {
    out.camera.farPlane = reach;
    if (out.fog.mode == FogMode::Linear) {
      // With a reach of 220 the fog ends by 209 and starts by 104.5; fog that is already nearer is
      // left as it is.
      out.fog.end = std::min(out.fog.end, reach * 0.95f);
      out.fog.start = std::min(out.fog.start, out.fog.end * 0.5f);
    } else if (out.fog.mode == FogMode::Off) {
      // Without fog the cut would show, so a horizon-coloured one is added: from 110 to 209 at a
      // reach of 220.
      out.fog = {FogMode::Linear, sky.horizonColor, reach * 0.5f, reach * 0.95f, 0.0f};
    }
  }
}

float RenderScene::renderScale() const {
  if (!dynamicResolution) return quality.renderScale;
  // The inner min keeps the lower bound from passing the upper one, which std::clamp requires.
  return std::clamp(resolution_.scale(), std::min(quality.minRenderScale, quality.renderScale), quality.renderScale);
}

void RenderScene::ReportFrameTime(double seconds) {
  // Set on every report, so a changed quality step takes effect at the next frame time.
  resolution_.SetBounds(quality.minRenderScale, quality.renderScale);
  if (dynamicResolution) resolution_.Update(seconds);
}

void RenderScene::Draw(glm::ivec2 viewportSize) {
  // The list is a member so its vectors keep their capacity from frame to frame.
  Build(list_);
  lastItems_ = list_.items.size();
  device_.DrawScene(list_, viewportSize);
}

}  // namespace engine
