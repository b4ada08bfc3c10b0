#pragma once
// Render device that draws nothing: hands out real handles (stale ones read invalid),
// validates what it is given and counts what a GL device would draw.
#include <memory>

#include "engine/render/render_device.h"

namespace engine {

class NullRenderDevice final : public RenderDevice {
 public:
  NullRenderDevice();
  ~NullRenderDevice() override;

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

  int FramesDrawn() const;  // DrawScene calls so far

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
