#pragma once
// Base of the widgets that draw (images, labels). The interface system calls Paint
// with the widget's placement on screen; the widget appends its triangles.
#include <optional>

#include "engine/core/component.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_types.h"

namespace engine {

class UiSystem;

struct UiPaintContext {
  UiDrawList& list;
  UiSystem& ui;
  Affine2 toScreen;       // widget local units (origin top-left) to window pixels
  glm::vec2 size{0, 0};   // widget size in local units
  float alpha = 1.0f;     // product of the fade groups above
  UiColor tint{1, 1, 1, 1};  // a button's state colour on its target graphic
};

class Graphic : public Component {
public:
  UiColor color{1, 1, 1, 1};
  // Takes pointer hits over its rectangle.
  bool raycastTarget = true;

  virtual void Paint(UiPaintContext& ctx) = 0;

protected:
  // The widget colour with the tint and fade applied.
  UiColor FinalColor(const UiPaintContext& ctx) const;
};

}  // namespace engine
