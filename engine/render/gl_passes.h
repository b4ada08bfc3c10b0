#pragma once
// Passes of the GL renderer beside its main scene pass (internal to the render module;
// include after <epoxy/gl.h>): the sun's shadow map, the particle billboards and the
// reduced-resolution 3D target of the lower quality steps. Each owns its GL objects
// and is made and used with the renderer's context current.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/bounds.h"
#include "engine/render/render_list.h"

namespace engine::gl {

// Builds a program from two sources; 0 and *error on failure.
using LinkFn = std::function<unsigned(const char* name, const char* vertex, const char* fragment, std::string* error)>;

struct ShadowCaster {
  unsigned vao = 0;
  int indexCount = 0;
  glm::mat4 model{1.0f};
  Bounds bounds;  // local
};

class ShadowPass {
public:
  bool Init(const LinkFn& link, std::string* error);
  void Destroy();
  // Draws the casters' depth as the sun sees the area in front of the camera. Returns
  // false (and leaves the map unused) when shadows are off or the sun is.
  bool Draw(const RenderList& list, const std::vector<ShadowCaster>& casters);
  // World to shadow-map texture coordinates and depth, all in [0, 1].
  const glm::mat4& matrix() const { return matrix_; }
  int size() const { return size_; }
  unsigned texture() const { return texture_; }  // always a valid depth texture
  int drawn() const { return drawn_; }
  long long trianglesDrawn() const { return triangles_; }

private:
  void Resize(int size);
  unsigned program_ = 0, fbo_ = 0, texture_ = 0;
  int uModel_ = -1, uViewProjection_ = -1;
  int size_ = 0;
  int drawn_ = 0;
  long long triangles_ = 0;
  glm::mat4 matrix_{1.0f};
};

class BillboardPass {
public:
  bool Init(const LinkFn& link, std::string* error);
  void Destroy();
  // Alpha-blended over the scene, without depth writes, far ones first.
  int Draw(const RenderList& list, const glm::mat4& viewProjection);

private:
  struct Vertex {
    float position[3];
    float corner[2];
    float color[4];
  };
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int uViewProjection_ = -1, uCameraPos_ = -1, uFogMode_ = -1, uFogColor_ = -1, uFogParams_ = -1;
  std::vector<Vertex> vertices_;
  std::vector<unsigned> indices_;
  std::vector<std::uint32_t> order_;
};

// The 3D view at a share of the window's pixels, stretched onto it afterwards.
class ScaledTarget {
public:
  void Destroy();
  // Binds a target of `scale` × size and returns its size; with scale 1 (or when the
  // target cannot be made) binds the window and returns size.
  glm::ivec2 Begin(glm::ivec2 size, float scale);
  // Stretches the target onto the window and binds the window again.
  void End(glm::ivec2 windowSize);
  bool active() const { return active_; }  // between a Begin() that bound the target and End()
  // A software rasteriser (llvmpipe) builds its stretch code on first use, once for
  // every mix of power-of-two and other sizes: 20 ms each, met mid-ride by the first
  // reduced view and again by the first one 512 pixels wide. WarmUp() stretches a tiny
  // target onto a corner of the bound window (drawn over by the next frame) and waits
  // for it, and the target's sides are never a power of two (AvoidPowerOfTwo: one pixel
  // less), so that one build serves every scale.
  static void WarmUp();
  static int AvoidPowerOfTwo(int n);

private:
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  glm::ivec2 size_{0, 0};
  bool active_ = false;
};

}  // namespace engine::gl
