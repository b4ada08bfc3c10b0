#pragma once
// Lays a text out in a box: line breaking at spaces (and inside words longer than the
// box), alignment, and what happens to text that does not fit. Positions are pixels
// relative to the box's top-left corner, y down.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/ui_types.h"

namespace engine {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

enum class TextOverflow {
  Overflow,  // lines past the box are drawn anyway
  Truncate,  // lines (and, without wrapping, characters) past the box are dropped
  Ellipsis,  // as Truncate, with "…" ending the last line shown
  Shrink,    // the size goes down (to minPixelSize) until the text fits, then Truncate
};

struct TextLayoutParams {
  float pixelSize = 16;
  glm::vec2 box{0, 0};  // a width of 0 means no width limit (no wrapping)
  TextAlign align = TextAlign::TopLeft;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Truncate;
  float lineSpacing = 1.0f;  // times the font's line height
  float minPixelSize = 8;    // for Shrink
};

struct LaidGlyph {
  UiRect rect;  // pixels in the box
  glm::vec4 uv{0, 0, 0, 0};
  UiTextureId texture = kNoTexture;
  bool box = false;  // a character the font lacks: draw an outlined box
  char32_t character = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  int lineCount = 0;
  float pixelSize = 0;  // size used (Shrink may lower it)
  glm::vec2 size{0, 0};  // widest line and block height, in pixels
  bool truncated = false;  // something did not fit and was dropped
};

TextLayout LayoutText(Font& font, std::string_view utf8, const TextLayoutParams& params);

// Width of the widest line and height of the block, wrapping at maxWidth (0: no wrapping).
glm::vec2 MeasureText(Font& font, std::string_view utf8, float pixelSize, float maxWidth = 0);

}  // namespace engine
