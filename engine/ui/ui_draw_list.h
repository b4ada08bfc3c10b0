#pragma once
// What the interface draws in one frame, free of any graphics API: indexed triangles
// in window pixels (origin top-left), each run of them with one texture and one
// scissor rectangle. A renderer draws the commands in order with straight-alpha
// blending; tests read the geometry.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_types.h"

namespace engine {

struct UiVertex {
  glm::vec2 position;  // window pixels
  glm::vec2 uv;
  UiColor color;       // straight alpha
};

struct UiDrawCommand {
  UiTextureId texture = kNoTexture;
  std::optional<UiRect> scissor;  // window pixels; none: the whole window
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class UiDrawList {
public:
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCommand> commands;

  void Clear();
  // State for the triangles added next.
  void SetTexture(UiTextureId texture) { texture_ = texture; }
  void SetScissor(std::optional<UiRect> scissor) { scissor_ = scissor; }
  UiTextureId texture() const { return texture_; }

  // Adds vertices and returns the index of the first one.
  std::uint32_t AddVertex(const UiVertex& v);
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Corners in order: top-left, top-right, bottom-right, bottom-left.
  void AddQuad(const UiVertex& tl, const UiVertex& tr, const UiVertex& br, const UiVertex& bl);
  // Axis-aligned quad with one colour.
  void AddRect(const UiRect& r, const UiColor& color, glm::vec4 uv = {0, 0, 1, 1});

  std::size_t triangleCount() const { return indices.size() / 3; }

private:
  UiDrawCommand& Current();
  UiTextureId texture_ = kNoTexture;
  std::optional<UiRect> scissor_;
};

}  // namespace engine
