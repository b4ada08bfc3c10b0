#pragma once
// Hands the interface's draw list to the renderer: uploads the interface textures to a
// render device (again only when one changed) and records the triangles into a
// Canvas2D, keeping the draw order and scissors. No GL here: with the null device it
// runs headless.
//
//   ui.BuildDrawList(list);
//   bridge.Record(list, ui.textures(), canvas);   // after canvas.Clear()
//   renderer.DrawCanvas(canvas, window.DrawableSize());
#include <map>
#include <vector>

#include "engine/render/canvas_2d.h"
#include "engine/render/render_device.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_texture.h"

namespace engine {

// Registers a picture loaded by the renderer's image code (a PNG, a procedural image) as
// an interface texture: 4 channels as RGBA, 1 channel as coverage. kNoTexture (and a log
// line naming the problem) for an empty image or another channel count.
UiTextureId RegisterImage(UiTextures& textures, const Image& image);

class UiRenderBridge {
public:
  explicit UiRenderBridge(RenderDevice& device) : device_(device) {}
  ~UiRenderBridge();
  UiRenderBridge(const UiRenderBridge&) = delete;
  UiRenderBridge& operator=(const UiRenderBridge&) = delete;

  // Appends the list to the canvas (which the caller clears once a frame).
  void Record(const UiDrawList& list, const UiTextures& textures, Canvas2D& canvas);
  // The device texture of an interface texture (null when not uploaded or unknown).
  TextureHandle DeviceTexture(UiTextureId id) const;
  std::size_t uploads() const { return uploads_; }
  // Uploads an interface texture now (again only after a change), before a frame draws it.
  void Prepare(UiTextureId id, const UiTextures& textures) { Sync(id, textures); }

private:
  struct Uploaded {
    TextureHandle handle;
    std::uint32_t version = 0;
  };
  TextureHandle Sync(UiTextureId id, const UiTextures& textures);

  RenderDevice& device_;
  std::map<UiTextureId, Uploaded> uploaded_;
  std::vector<CanvasVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::size_t uploads_ = 0;
};

}  // namespace engine
