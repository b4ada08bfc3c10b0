/*
 * Gathers triangles into shared vertex and index lists and cuts the index list into commands. A
 * command is opened when geometry is added, not when texture or scissor is set, so state changes
 * with nothing drawn between them leave no empty command.
 */
#include "engine/ui/ui_draw_list.h"

namespace engine {

void UiDrawList::Clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
  texture_ = kNoTexture;
  scissor_.reset();
}

UiDrawCommand& UiDrawList::Current() {
  if (commands.empty() || commands.back().texture != texture_ || commands.back().scissor != scissor_) {
    UiDrawCommand c;
    c.texture = texture_;
    c.scissor = scissor_;
    // The new run starts at the present end of the index list, so Current has to be called before
    // its indices are appended.
    c.firstIndex = static_cast<std::uint32_t>(indices.size());
    commands.push_back(c);
  }
  return commands.back();
}

std::uint32_t UiDrawList::AddVertex(const UiVertex& v) {
  vertices.push_back(v);
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

void UiDrawList::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  UiDrawCommand& cmd = Current();
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
  cmd.indexCount += 3;
}

void UiDrawList::AddQuad(const UiVertex& tl, const UiVertex& tr, const UiVertex& br, const UiVertex& bl) {
  UiDrawCommand& cmd = Current();
  auto i = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {tl, tr, br, bl});
  indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
  cmd.indexCount += 6;
}

void UiDrawList::AddRect(const UiRect& r, const UiColor& color, glm::vec4 uv) {
  AddQuad({{r.x, r.y}, {uv.x, uv.y}, color}, {{r.right(), r.y}, {uv.z, uv.y}, color},
          {{r.right(), r.bottom()}, {uv.z, uv.w}, color}, {{r.x, r.bottom()}, {uv.x, uv.w}, color});
}

}  // namespace engine
