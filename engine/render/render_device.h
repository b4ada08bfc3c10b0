#pragma once
// What the game draws through. Renderer (engine_render_gl) draws with OpenGL;
// NullRenderDevice (here) draws nothing and needs no GL, for headless runs and tests.
// Handles from one device mean nothing to another.
#include <string>

#include "engine/render/canvas_2d.h"
#include "engine/render/handles.h"
#include "engine/render/image.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_list.h"

namespace engine {

struct TextureOptions {
  bool mipmaps = true;  // trilinear (and anisotropic where available) filtering
  bool repeat = true;   // wrap uvs outside [0, 1]; false clamps to the edge
  bool smooth = true;   // false: nearest-pixel sampling (pixel art, lookup tables)
};

struct RenderStats {
  int itemsSubmitted = 0;
  int itemsDrawn = 0;
  int itemsCulled = 0;   // outside the camera's view
  int itemsSkipped = 0;  // unknown mesh handle or degenerate matrix
  int drawCalls = 0;     // 3D and canvas together
  long long triangles = 0;
  int canvasBatches = 0;
  int shadowDrawCalls = 0;  // of drawCalls, into the sun's shadow map
  long long shadowTriangles = 0;
  // Fragments shaded per pass when the device counts them (Renderer::countFragments;
  // -1: not counted). Over the view's pixels this is the overdraw.
  enum Pass { kShadowPass, kOpaquePass, kSkyPass, kTransparentPass, kParticlePass, kInterfacePass, kPassCount };
  long long fragments[kPassCount] = {-1, -1, -1, -1, -1, -1};
  int viewPixels = 0;  // pixels of the 3D view (its reduced size when scaled)
};

// Empty text when the image can become a texture, else what is wrong with it.
std::string ValidateTextureImage(const Image& image);

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // Null handle (and a logged error naming the problem) when the mesh is invalid.
  virtual MeshHandle UploadMesh(const MeshData& mesh) = 0;
  // Replaces the mesh's data; false for an unknown handle or invalid data (then unchanged).
  virtual bool UpdateMesh(MeshHandle handle, const MeshData& mesh) = 0;
  virtual void DestroyMesh(MeshHandle handle) = 0;
  virtual bool IsValid(MeshHandle handle) const = 0;

  // RGBA (4 channels) or single channel (1 channel: sampled as white with that alpha).
  // Null handle and a logged error for an empty or malformed image.
  virtual TextureHandle UploadTexture(const Image& image, const TextureOptions& options = {}) = 0;
  virtual bool UpdateTexture(TextureHandle handle, const Image& image) = 0;
  virtual void DestroyTexture(TextureHandle handle) = 0;
  virtual bool IsValid(TextureHandle handle) const = 0;

  // Clears the viewport and draws the scene (sky, opaque, then transparent items).
  virtual void DrawScene(const RenderList& list, glm::ivec2 viewportSize) = 0;
  // Draws the canvas over whatever is there; call after DrawScene.
  virtual void DrawCanvas(const Canvas2D& canvas, glm::ivec2 viewportSize) = 0;

  // Counts since the last DrawScene began.
  virtual RenderStats Stats() const = 0;
};

}  // namespace engine
