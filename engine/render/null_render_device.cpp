/*
 * Does the bookkeeping of a render device and no drawing. Uploads are validated and turned into
 * pool handles; of a mesh only its bounds and triangle count are kept, of a texture only that it
 * exists. DrawScene puts the list through BuildDrawOrder, which gets its bounds from the same mesh
 * pool, and counts what is left. It replaces the stats as a whole while DrawCanvas adds to them,
 * so a canvas has to follow its scene to be counted with it.
 */
#include "engine/render/null_render_device.h"

#include "engine/core/log.h"
#include "engine/render/draw_order.h"
#include "engine/render/handle_pool.h"

namespace engine {

struct NullRenderDevice::Impl {
  struct Mesh {
    Bounds bounds;
    std::size_t triangles = 0;
  };
  HandlePool<MeshHandle, Mesh> meshes;
  // The bool is never read: a texture is valid as long as its handle is found in the pool.
  HandlePool<TextureHandle, bool> textures;
  RenderStats stats;
  int frames = 0;
};

NullRenderDevice::NullRenderDevice() : impl_(std::make_unique<Impl>()) {}
NullRenderDevice::~NullRenderDevice() = default;

MeshHandle NullRenderDevice::UploadMesh(const MeshData& mesh) {
  if (const std::string problem = ValidateMesh(mesh); !problem.empty()) {
    log::Error("render: cannot upload mesh: " + problem);
    return {};
  }
  return impl_->meshes.Add({mesh.ComputeBounds(), mesh.TriangleCount()});
}

bool NullRenderDevice::UpdateMesh(MeshHandle handle, const MeshData& mesh) {
  // Looked up before validating, so an unknown handle fails without a log line and only bad data
  // is reported.
  Impl::Mesh* m = impl_->meshes.Get(handle);
  if (m == nullptr) return false;
  if (const std::string problem = ValidateMesh(mesh); !problem.empty()) {
    log::Error("render: cannot update mesh: " + problem);
    return false;
  }
  *m = {mesh.ComputeBounds(), mesh.TriangleCount()};
  return true;
}

void NullRenderDevice::DestroyMesh(MeshHandle handle) { impl_->meshes.Remove(handle); }
bool NullRenderDevice::IsValid(MeshHandle handle) const { return impl_->meshes.Get(handle) != nullptr; }

TextureHandle NullRenderDevice::UploadTexture(const Image& image, const TextureOptions&) {
  if (const std::string problem = ValidateTextureImage(image); !problem.empty()) {
    log::Error("render: cannot upload texture: " + problem);
    return {};
  }
  return impl_->textures.Add(true);
}

bool NullRenderDevice::UpdateTexture(TextureHandle handle, const Image& image) {
  // No pixels are kept, so there is nothing to replace; unlike the upload, a bad image returns
  // false without logging.
  return impl_->textures.Get(handle) != nullptr && ValidateTextureImage(image).empty();
}

void NullRenderDevice::DestroyTexture(TextureHandle handle) { impl_->textures.Remove(handle); }
bool NullRenderDevice::IsValid(TextureHandle handle) const { return impl_->textures.Get(handle) != nullptr; }

void NullRenderDevice::DrawScene(const RenderList& list, glm::ivec2 viewportSize) {
  ++impl_->frames;
  // Counted apart and assigned at the end, which also zeroes the canvas counts of the frame
  // before.
  RenderStats s;
  s.itemsSubmitted = static_cast<int>(list.items.size());
  const DrawOrder order =
      BuildDrawOrder(list, list.camera.AspectFor(viewportSize), [this](MeshHandle h) -> std::optional<Bounds> {
        const Impl::Mesh* m = impl_->meshes.Get(h);
        if (m == nullptr) return std::nullopt;
        return m->bounds;
      });
  s.itemsCulled = order.culled;
  s.itemsSkipped = order.skipped;
  for (const auto* group : {&order.opaque, &order.transparent}) {
    for (std::uint32_t i : *group) {
      const Impl::Mesh* mesh = impl_->meshes.Get(list.items[i].mesh);
      if (mesh == nullptr) continue;  // BuildDrawOrder only keeps known meshes
      ++s.itemsDrawn;
      ++s.drawCalls;
      // Two items sharing a 12-triangle mesh give 2 draw calls and 24 triangles.
      s.triangles += static_cast<long long>(mesh->triangles);
    }
  }
  impl_->stats = s;
}

void NullRenderDevice::DrawCanvas(const Canvas2D& canvas, glm::ivec2) {
  impl_->stats.canvasBatches += static_cast<int>(canvas.Batches().size());
  impl_->stats.drawCalls += static_cast<int>(canvas.Batches().size());
  // Three indices a triangle: 12 indices add 4.
  impl_->stats.triangles += static_cast<long long>(canvas.Indices().size() / 3);
}

RenderStats NullRenderDevice::Stats() const { return impl_->stats; }
int NullRenderDevice::FramesDrawn() const { return impl_->frames; }

}  // namespace engine
