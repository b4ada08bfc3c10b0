/*
 * Keeps a device copy of each interface texture that is drawn and turns every non-empty draw
 * command into one indexed canvas draw. Record goes through the commands in order and asks Sync
 * for the texture, which compares the stored version with the current one and uploads when they
 * differ. The bridge destroys its device textures in its destructor, so the render device has to
 * outlive it.
 */
#include "engine/ui/ui_render_bridge.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

UiTextureId RegisterImage(UiTextures& textures, const Image& image) {
  // The byte count has to match exactly: 4x4 with 4 channels needs 64 bytes. The factors are
  // widened before multiplying, so a large picture does not overflow int.
  if (image.Empty() || (image.channels != 1 && image.channels != 4) ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                 static_cast<std::size_t>(image.channels)) {
    log::Warning("ui: image of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " with " +
                 std::to_string(image.channels) + " channels cannot be an interface texture");
    return kNoTexture;
  }
  UiTexture t;
  t.width = image.width;
  t.height = image.height;
  t.format = image.channels == 1 ? UiPixelFormat::Alpha8 : UiPixelFormat::Rgba8;
  t.pixels = image.pixels;
  return textures.Add(std::move(t));
}

UiRenderBridge::~UiRenderBridge() {
  for (auto& [id, u] : uploaded_) device_.DestroyTexture(u.handle);
}

TextureHandle UiRenderBridge::DeviceTexture(UiTextureId id) const {
  auto it = uploaded_.find(id);
  return it == uploaded_.end() ? TextureHandle{} : it->second.handle;
}

TextureHandle UiRenderBridge::Sync(UiTextureId id, const UiTextures& textures) {
  if (id == kNoTexture) return {};
  const UiTexture* t = textures.Get(id);
  auto it = uploaded_.find(id);
  if (!t) {  // removed: forget the device copy
    if (it != uploaded_.end()) {
      device_.DestroyTexture(it->second.handle);
      uploaded_.erase(it);
    }
    return {};
  }
  if (it != uploaded_.end() && it->second.version == t->version) return it->second.handle;
  Image img;
  img.width = t->width;
  img.height = t->height;
  img.channels = t->format == UiPixelFormat::Alpha8 ? 1 : 4;
  img.pixels = t->pixels;
  ++uploads_;
  // An update in place keeps the handle. When the device refuses it, the old texture is destroyed
  // and a new one uploaded, so a handle kept elsewhere may go stale.
  if (it != uploaded_.end() && device_.UpdateTexture(it->second.handle, img)) {
    it->second.version = t->version;
    return it->second.handle;
  }
  if (it != uploaded_.end()) device_.DestroyTexture(it->second.handle);
  TextureOptions options;
  options.mipmaps = false;  // drawn near 1:1; mipmaps would blur glyphs
  options.repeat = false;
  TextureHandle h = device_.UploadTexture(img, options);
  uploaded_[id] = {h, t->version};
  return h;
}

void UiRenderBridge::Record(const UiDrawList& list, const UiTextures& textures, Canvas2D& canvas) {
  for (const UiDrawCommand& cmd : list.commands) {
    if (cmd.indexCount == 0) continue;
    // The vertices this command uses, rebased to the start of that range.
    std::uint32_t lo = ~0u, hi = 0;
    // Indices 40 41 42 42 43 40 give lo 40 and hi 43: four vertices are copied and the indices
    // become 0 1 2 2 3 0. Vertices inside the range are copied even if no index names them.
    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i) {
      lo = std::min(lo, list.indices[i]);
      hi = std::max(hi, list.indices[i]);
    }
    vertices_.clear();
    for (std::uint32_t v = lo; v <= hi; ++v) {
      const UiVertex& u = list.vertices[v];
      vertices_.push_back({u.position, u.uv, u.color});
    }
    indices_.clear();
    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i)
      indices_.push_back(list.indices[i] - lo);
    TextureHandle tex = Sync(cmd.texture, textures);
    if (cmd.scissor) canvas.PushScissor({cmd.scissor->x, cmd.scissor->y, cmd.scissor->w, cmd.scissor->h});
    canvas.DrawIndexed(vertices_, indices_, tex);
    if (cmd.scissor) canvas.PopScissor();
  }
}

}  // namespace engine
