#pragma once
// 2D overlay drawn after the 3D scene: coloured, textured triangles in framebuffer
// pixels (Window::DrawableSize; origin top-left, y down), recorded here without GL and
// drawn by a render device in
// one draw call per run of equal texture and scissor. Geometry is drawn in the order it
// was added. Colours are sRGB in [0, 1] with straight (not premultiplied) alpha.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/handles.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // pixels, top-left corner and size

  bool Empty() const { return !(width > 0.0f) || !(height > 0.0f); }
  Rect Intersect(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct CanvasVertex {
  glm::vec2 position;     // pixels
  glm::vec2 uv{0.0f};     // (0,0) top-left of the texture
  glm::vec4 color{1.0f};  // multiplies the texture (white when there is none)
};

struct CanvasBatch {
  TextureHandle texture;       // null: untextured
  std::optional<Rect> scissor; // pixels; none: the whole viewport
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class Canvas2D {
 public:
  // Drops everything recorded and the scissor stack; call at the start of a frame.
  void Clear();

  // Clips later geometry to r intersected with the current scissor. Geometry added
  // while the scissor is empty is dropped.
  void PushScissor(const Rect& r);
  // Back to the scissor before the matching push; ignored when the stack is empty.
  void PopScissor();
  std::optional<Rect> CurrentScissor() const;

  void FillRect(const Rect& r, const glm::vec4& color);
  // uv0 is the texture coordinate at the rect's top-left, uv1 at its bottom-right.
  void DrawTexturedRect(const Rect& r, TextureHandle texture, glm::vec2 uv0 = glm::vec2(0.0f),
                        glm::vec2 uv1 = glm::vec2(1.0f), const glm::vec4& tint = glm::vec4(1.0f));
  // Radius is clamped to half the shorter side; cornerSegments per quarter circle.
  void FillRoundedRect(const Rect& r, float radius, const glm::vec4& color, int cornerSegments = 6);
  // Part of a ring (a pie slice when innerRadius is 0). Angles in degrees, 0 straight up,
  // growing clockwise on screen: a radial fill of amount f has sweep 360 * f.
  void FillArc(glm::vec2 center, float innerRadius, float outerRadius, float startDegrees, float sweepDegrees,
               const glm::vec4& color, int segments = 48);
  // Every three vertices make a triangle; a trailing one or two are ignored.
  void DrawTriangles(std::span<const CanvasVertex> vertices, TextureHandle texture = {});
  // Indexed triangles; indices past the vertices drop the whole call (with a warning).
  void DrawIndexed(std::span<const CanvasVertex> vertices, std::span<const std::uint32_t> indices,
                   TextureHandle texture = {});

  const std::vector<CanvasVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  const std::vector<CanvasBatch>& Batches() const { return batches_; }
  bool Empty() const { return indices_.empty(); }

 private:
  // Starts or extends the batch for texture and the current scissor; false when clipped away.
  bool BeginGeometry(TextureHandle texture);
  void AddIndices(std::initializer_list<std::uint32_t> local, std::uint32_t base);

  std::vector<CanvasVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<CanvasBatch> batches_;
  std::vector<Rect> scissors_;
};

}  // namespace engine
