/*
 * Computes a rectangle inside its parent from anchors (fractions of the parent, y down), a pivot,
 * an offset and a size added to the anchor span. SetAnchor changes only anchors and pivot; Place
 * and Stretch also set offset and size, and RectInParent combines them all.
 */
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform& RectTransform::SetAnchor(UiAnchor a) {
  auto set = [&](glm::vec2 mn, glm::vec2 mx, glm::vec2 pv) {
    anchorMin = mn;
    anchorMax = mx;
    pivot = pv;
  };
  switch (a) {
    case UiAnchor::TopLeft: set({0, 0}, {0, 0}, {0, 0}); break;
    case UiAnchor::Top: set({0.5f, 0}, {0.5f, 0}, {0.5f, 0}); break;
    case UiAnchor::TopRight: set({1, 0}, {1, 0}, {1, 0}); break;
    case UiAnchor::Left: set({0, 0.5f}, {0, 0.5f}, {0, 0.5f}); break;
    case UiAnchor::Center: set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}); break;
    case UiAnchor::Right: set({1, 0.5f}, {1, 0.5f}, {1, 0.5f}); break;
    case UiAnchor::BottomLeft: set({0, 1}, {0, 1}, {0, 1}); break;
    case UiAnchor::Bottom: set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}); break;
    case UiAnchor::BottomRight: set({1, 1}, {1, 1}, {1, 1}); break;
    case UiAnchor::Stretch: set({0, 0}, {1, 1}, {0.5f, 0.5f}); break;
    case UiAnchor::StretchTop: set({0, 0}, {1, 0}, {0.5f, 0}); break;
    case UiAnchor::StretchMiddle: set({0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}); break;
    case UiAnchor::StretchBottom: set({0, 1}, {1, 1}, {0.5f, 1}); break;
    case UiAnchor::StretchLeft: set({0, 0}, {0, 1}, {0, 0.5f}); break;
    case UiAnchor::StretchCenter: set({0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}); break;
    case UiAnchor::StretchRight: set({1, 0}, {1, 1}, {1, 0.5f}); break;
  }
  return *this;
}

RectTransform& RectTransform::Place(UiAnchor a, glm::vec2 position, glm::vec2 size) {
  SetAnchor(a);
  anchoredPosition = position;
  sizeDelta = size;
  return *this;
}

RectTransform& RectTransform::Stretch(float l, float t, float r, float b) {
  SetAnchor(UiAnchor::Stretch);
  sizeDelta = {-(l + r), -(t + b)};
  // The offset moves the centre pivot. Stretch(10, 20, 30, 40) in a 200 by 100 parent gives size
  // 160 by 40 and offset (-10, -10), so the corner lands at (10, 20).
  anchoredPosition = {(l - r) * 0.5f, (t - b) * 0.5f};
  return *this;
}

UiRect RectTransform::RectInParent(glm::vec2 ps) const {
  glm::vec2 a0 = anchorMin * ps, a1 = anchorMax * ps;
  // Where both anchors coincide the span is 0 and sizeDelta is the size itself.
  glm::vec2 size = (a1 - a0) + sizeDelta;
  glm::vec2 pivotPoint = a0 + (a1 - a0) * pivot + anchoredPosition;
  glm::vec2 min = pivotPoint - size * pivot;
  return {min.x, min.y, size.x, size.y};
}

}  // namespace engine
