#pragma once
// OpenGL 3.3 core (or OpenGL ES 3.0) render device. Create it after the Window (whose
// context must be current) and destroy it before the window; use it from that thread
// only. The shaders are the same on both contexts.
//
// Lighting: Lambert diffuse plus Blinn-Phong highlights from one directional light and
// up to four point lights, over hemispheric ambient; colours are linearised, lit and
// fogged in linear space and written back as sRGB.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/render_device.h"

namespace engine {

struct RendererOptions {
  // Cap on anisotropic filtering of mipmapped textures. 0: automatic, 8 on a GPU and
  // off (1) on a software rasteriser, where it triples the cost of a textured ground.
  float maxAnisotropy = 0.0f;
};

class Renderer final : public RenderDevice {
 public:
  // Nullptr and *error (also logged) when a shader fails to build.
  static std::unique_ptr<Renderer> Create(const RendererOptions& options = {}, std::string* error = nullptr);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  MeshHandle UploadMesh(const MeshData& mesh) override;
  bool UpdateMesh(MeshHandle handle, const MeshData& mesh) override;
  void DestroyMesh(MeshHandle handle) override;
  bool IsValid(MeshHandle handle) const override;

  TextureHandle UploadTexture(const Image& image, const TextureOptions& options = {}) override;
  bool UpdateTexture(TextureHandle handle, const Image& image) override;
  void DestroyTexture(TextureHandle handle) override;
  bool IsValid(TextureHandle handle) const override;

  void DrawScene(const RenderList& list, glm::ivec2 viewportSize) override;
  void DrawCanvas(const Canvas2D& canvas, glm::ivec2 viewportSize) override;
  RenderStats Stats() const override;

  // Waits until the GPU has finished all work (for honest frame timings).
  void Finish();

  // Diagnostics: when set, DrawScene finishes the GPU's work at the end of the 3D view
  // (before its stretch onto the window) and again after the stretch, calling this after
  // each with true for the view and false for the stretch, so the caller can time both.
  // It costs the overlap of this thread's work with the GPU's; unset, nothing waits.
  std::function<void(bool view)> passFinished;

  // Diagnostics: when set, every pass counts the fragments it shaded (a query per pass,
  // read back by Stats(), which then waits for the GPU). Desktop GL only: with the
  // pipeline statistics extension these are fragment shader runs, else samples that
  // passed the depth test. Unset, or on OpenGL ES, Stats().fragments stay -1.
  bool countFragments = false;

 private:
  Renderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
