#pragma once
// Where a widget sits inside its parent: anchors (fractions of the parent's rectangle),
// a pivot (fraction of the widget's own rectangle), a position of the pivot from the
// anchor point and a size added to the anchor span, in canvas units. y points down:
// anchor (0, 0) is the parent's top-left corner, (1, 1) its bottom-right.
//
//   rt.Place(UiAnchor::BottomRight, {-40, -40}, {150, 150});  // 40 units in from the corner
//   rt.Stretch(20, 20, 20, 20);                                // fill the parent, 20 in
//
// An object under a canvas without a RectTransform fills its parent. The node's local
// scale (x, y) and rotation about z turn and scale the widget about its pivot.
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace engine {

enum class UiAnchor {
  TopLeft, Top, TopRight,
  Left, Center, Right,
  BottomLeft, Bottom, BottomRight,
  Stretch,                              // all four edges
  StretchTop, StretchMiddle, StretchBottom,  // full width, at one height
  StretchLeft, StretchCenter, StretchRight,  // full height, at one side
};

class RectTransform : public Component {
public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0, 0};
  glm::vec2 sizeDelta{100, 100};

  // Anchors and pivot of a preset; the pivot sits on the anchored edge or corner.
  RectTransform& SetAnchor(UiAnchor anchor);
  RectTransform& Place(UiAnchor anchor, glm::vec2 position, glm::vec2 size);
  // Fills the parent, inset by these amounts.
  RectTransform& Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

  // The rectangle in the parent's local units, for a parent of this size.
  UiRect RectInParent(glm::vec2 parentSize) const;

  // Results of the last layout.
  glm::vec2 size() const { return size_; }
  const Affine2& toScreen() const { return toScreen_; }
  UiRect screenRect() const { return TransformedBounds(toScreen_, size_); }
  glm::vec2 screenCenter() const { return toScreen_.Apply(size_ * 0.5f); }
  // Window pixels to this widget's local units (origin at its top-left corner).
  glm::vec2 ScreenToLocal(glm::vec2 screen) const { return toScreen_.Inverse().Apply(screen); }

private:
  friend class UiSystem;
  glm::vec2 size_{0, 0};
  Affine2 toScreen_;
};

}  // namespace engine
