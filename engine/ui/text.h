#pragma once
// A text label drawn with the game's fonts. `text` is the shown text (tests and the
// scenario runner read it). Sizes are canvas units; the layout is redone only when the
// text, the size on screen or a setting changes.
#include <string>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

class Text : public Graphic {
public:
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 24;
  FontStyle style = FontStyle::Regular;
  TextAlign alignment = TextAlign::Center;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Truncate;
  float lineSpacing = 1.0f;
  float minFontSize = 10;  // for Shrink
  // Drop shadow under the glyphs; alpha 0 turns it off. Offset in canvas units.
  UiColor shadowColor{0, 0, 0, 0};
  glm::vec2 shadowOffset{0, 2};

  void Paint(UiPaintContext& ctx) override;
  // The layout of the last Paint, in window pixels relative to the label's top-left.
  const TextLayout& lastLayout() const { return layout_; }
  // Size the text needs at fontSize (canvas units), wrapping at maxWidth (0: none).
  glm::vec2 PreferredSize(UiSystem& ui, float maxWidth = 0) const;

private:
  struct Key {
    std::string text;
    float pixelSize = 0, scale = 0, lineSpacing = 0, minFontSize = 0;
    glm::vec2 box{0, 0};
    FontStyle style{};
    TextAlign alignment{};
    bool wrap = false;
    TextOverflow overflow{};
    bool operator==(const Key&) const = default;
  };
  Key key_;
  TextLayout layout_;
};

}  // namespace engine
