/*
 * Records 2D shapes into one shared vertex list, one index list and a list of batches. A shape
 * asks BeginGeometry for a batch with its texture and the current scissor, notes the vertex count
 * as its base, appends its vertices, then appends indices offset by that base and adds their
 * number to the last batch. The order matters: the base must be read before the shape's vertices
 * go in, and the last batch must already be the shape's own.
 */
#include "engine/render/canvas_2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"

namespace engine {

Rect Rect::Intersect(const Rect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  // Rects that do not meet get a size of 0, not a negative one: x from 0 to 10 against 20 to 25
  // gives 10 - 20, raised to 0.
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Canvas2D::Clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  scissors_.clear();
}

void Canvas2D::PushScissor(const Rect& r) {
  // The stack holds intersections already worked out, so the top alone is the full clip and a pop
  // restores the outer one.
  scissors_.push_back(scissors_.empty() ? r : scissors_.back().Intersect(r));
}

void Canvas2D::PopScissor() {
  if (!scissors_.empty()) scissors_.pop_back();
}

std::optional<Rect> Canvas2D::CurrentScissor() const {
  if (scissors_.empty()) return std::nullopt;
  return scissors_.back();
}

bool Canvas2D::BeginGeometry(TextureHandle texture) {
  const std::optional<Rect> scissor = CurrentScissor();
  if (scissor && scissor->Empty()) return false;
  // Only the last batch can grow. Adding to an earlier one with equal state would change the
  // drawing order, so textures A, B, A give three batches.
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().scissor != scissor) {
    CanvasBatch batch;
    batch.texture = texture;
    batch.scissor = scissor;
    batch.firstIndex = static_cast<std::uint32_t>(indices_.size());
    batches_.push_back(batch);
  }
  return true;
}

void Canvas2D::AddIndices(std::initializer_list<std::uint32_t> local, std::uint32_t base) {
  for (std::uint32_t i : local) indices_.push_back(base + i);
  batches_.back().indexCount += static_cast<std::uint32_t>(local.size());
}

void Canvas2D::FillRect(const Rect& r, const glm::vec4& color) {
  DrawTexturedRect(r, TextureHandle{}, glm::vec2(0.0f), glm::vec2(1.0f), color);
}

void Canvas2D::DrawTexturedRect(const Rect& r, TextureHandle texture, glm::vec2 uv0, glm::vec2 uv1,
                                const glm::vec4& tint) {
  // BeginGeometry comes last in the test because it may open a batch, which would stay without
  // indices if the shape were then given up.
  if (r.Empty() || !BeginGeometry(texture)) return;
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.push_back({{r.x, r.y}, uv0, tint});
  vertices_.push_back({{r.x + r.width, r.y}, {uv1.x, uv0.y}, tint});
  vertices_.push_back({{r.x + r.width, r.y + r.height}, uv1, tint});
  vertices_.push_back({{r.x, r.y + r.height}, {uv0.x, uv1.y}, tint});
  AddIndices({0, 1, 2, 0, 2, 3}, base);
}

void Canvas2D::FillRoundedRect(const Rect& r, float radius, const glm::vec4& color, int cornerSegments) {
  if (r.Empty()) return;
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
  if (radius < 0.5f) {
    FillRect(r, color);
    return;
  }
  if (!BeginGeometry(TextureHandle{})) return;
  cornerSegments = std::clamp(cornerSegments, 1, 64);
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.push_back({{r.x + r.width * 0.5f, r.y + r.height * 0.5f}, {0.5f, 0.5f}, color});
  // Corner centres clockwise on screen from the top-right; each corner sweeps 90 degrees.
  const glm::vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                                {r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius},
                                {r.x + radius, r.y + radius}};
  for (int c = 0; c < 4; ++c) {
    // Both ends of the sweep are included, so the last point of one corner and the first of the
    // next span the straight side between them.
    for (int s = 0; s <= cornerSegments; ++s) {
      // Screen angle measured from +x towards +y (down), i.e. clockwise on screen.
      const float a = (static_cast<float>(c) - 1.0f + static_cast<float>(s) / static_cast<float>(cornerSegments)) *
                      glm::half_pi<float>();
      const glm::vec2 p = centres[c] + radius * glm::vec2(std::cos(a), std::sin(a));
      vertices_.push_back({p, {(p.x - r.x) / r.width, (p.y - r.y) / r.height}, color});
    }
  }
  const std::uint32_t ring = static_cast<std::uint32_t>(4 * (cornerSegments + 1));
  // A fan around the centre vertex at base. With 6 segments the ring has 4 * 7 = 28 points, and
  // the last triangle wraps from point 28 to point 1 to close the shape.
  for (std::uint32_t i = 0; i < ring; ++i) AddIndices({0, 1 + i, 1 + (i + 1) % ring}, base);
}

void Canvas2D::FillArc(glm::vec2 center, float innerRadius, float outerRadius, float startDegrees,
                       float sweepDegrees, const glm::vec4& color, int segments) {
  if (!(outerRadius > 0.0f) || sweepDegrees == 0.0f || !BeginGeometry(TextureHandle{})) return;
  innerRadius = std::clamp(innerRadius, 0.0f, outerRadius);
  sweepDegrees = std::clamp(sweepDegrees, -360.0f, 360.0f);
  // segments is the count for a full circle, scaled to the sweep: 48 over 90 degrees gives 12
  // slices. Rounding up leaves at least one slice for a tiny sweep.
  const int n = std::max(1, static_cast<int>(std::ceil(static_cast<float>(std::clamp(segments, 3, 512)) *
                                                       std::abs(sweepDegrees) / 360.0f)));
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  for (int i = 0; i <= n; ++i) {
    const float deg = startDegrees + sweepDegrees * static_cast<float>(i) / static_cast<float>(n);
    const float a = glm::radians(deg);
    const glm::vec2 dir(std::sin(a), -std::cos(a));  // 0 up, clockwise on screen
    vertices_.push_back({center + dir * outerRadius, {0, 0}, color});
    vertices_.push_back({center + dir * innerRadius, {0, 0}, color});
  }
  // Outer and inner points alternate, so slice i uses vertices 2i to 2i + 3. With innerRadius 0
  // the inner points coincide and the second triangle of each slice has no area.
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
    const std::uint32_t o0 = 2 * i, i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
    AddIndices({o0, o1, i1, o0, i1, i0}, base);
  }
}

void Canvas2D::DrawTriangles(std::span<const CanvasVertex> vertices, TextureHandle texture) {
  const std::size_t count = vertices.size() - vertices.size() % 3;
  if (count == 0 || !BeginGeometry(texture)) return;
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) indices_.push_back(base + i);
  batches_.back().indexCount += static_cast<std::uint32_t>(count);
}

void Canvas2D::DrawIndexed(std::span<const CanvasVertex> vertices, std::span<const std::uint32_t> indices,
                           TextureHandle texture) {
  const std::size_t count = indices.size() - indices.size() % 3;
  // Checked in full before anything is recorded, so a bad index leaves the canvas unchanged. One
  // or two left-over indices are not checked, since they are not copied either.
  for (std::size_t i = 0; i < count; ++i) {
    if (indices[i] >= vertices.size()) {
      log::Warning("canvas: index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past the " +
                   std::to_string(vertices.size()) + " vertices given; triangles dropped");
      return;
    }
  }
  if (count == 0 || !BeginGeometry(texture)) return;
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (std::size_t i = 0; i < count; ++i) indices_.push_back(base + indices[i]);
  batches_.back().indexCount += static_cast<std::uint32_t>(count);
}

}  // namespace engine
