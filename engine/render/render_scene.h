#pragma once
// The render scene (a world service): gathers, once a frame, the main camera, the
// lights and every visible mesh renderer into a RenderList and hands it to the render
// device (the GL renderer in a window, the null device headless).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/hook_handle.h"
#include "engine/render/environment.h"
#include "engine/render/handles.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_list.h"
#include "engine/render/render_quality.h"
#include "engine/render/resolution_controller.h"

namespace engine {

class RenderDevice;
class World;
class CameraComponent;

class MeshRenderer;
class LightComponent;

class RenderScene {
public:
  // Registers itself as the world's service<RenderScene>(), withdrawn when the scene
  // goes (world.Install<RenderScene>(world, device) lets the world own it).
  RenderScene(World& world, RenderDevice& device);
  RenderDevice& device() { return device_; }

  // A mesh uploaded once per key (primitives of the same size share one).
  MeshHandle Mesh(const std::string& key, const std::function<MeshData()>& make);
  // A texture uploaded once per key.
  TextureHandle Texture(const std::string& key, const std::function<Image()>& make);

  AmbientLight ambient;
  Fog fog;
  Sky sky;
  DirectionalLight sunFallback;  // used when no directional light component is active
  RenderQuality quality;         // the stored "Quality" step's settings

  // Dynamic resolution: when on, the 3D view is drawn at the scale the controller picks
  // from the frame times the runner reports, inside the quality step's bounds; off (or
  // never fed a frame time, as headless), at the step's renderScale.
  bool dynamicResolution = true;
  // Below this share of the step's own scale the shadows get cheaper too.
  static constexpr float kReducedShadowsBelow = 0.75f;
  void ReportFrameTime(double seconds);
  // The scale the next frame's 3D view is drawn at.
  float renderScale() const;
  const ResolutionController& resolution() const { return resolution_; }
  void SetTargetFrameRate(double fps) { resolution_.SetTarget(fps > 0 ? 1.0 / fps : 0.0); }

  // The camera drawn from: the last main camera enabled, else any enabled camera.
  CameraComponent* mainCamera() const;
  // Fills `out` from the active components.
  void Build(RenderList& out);
  // Builds and draws the scene into a viewport of this size.
  void Draw(glm::ivec2 viewportSize);
  std::size_t lastItemCount() const { return lastItems_; }
  // Places in the registry of renderers, holes left by renderers since disabled included.
  std::size_t rendererSlots() const { return renderers_.size(); }

private:
  friend class CameraComponent;
  friend class MeshRenderer;
  friend class LightComponent;
  friend class BillboardSet;
  void ApplyQuality(RenderList& out) const;
  void AddRenderer(MeshRenderer& r);
  void RemoveRenderer(MeshRenderer& r);
  void CompactRegistry();
  void RegisterExisting();
  World& world_;
  RenderDevice& device_;
  std::map<std::string, MeshHandle> meshes_;
  std::map<std::string, TextureHandle> textures_;
  std::vector<CameraComponent*> cameras_;
  // Enabled renderers in the order they were enabled (null: left since the last walk),
  // and enabled lights.
  std::vector<MeshRenderer*> renderers_;
  std::size_t rendererHoles_ = 0;
  std::vector<LightComponent*> lights_;
  std::vector<BillboardSet*> billboards_;  // enabled particle sets
  RenderList list_;
  ResolutionController resolution_;
  std::size_t lastItems_ = 0;
  ServiceHandle service_;
};

RenderScene* RenderOf(World& world);

}  // namespace engine
