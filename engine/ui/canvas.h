#pragma once
// The root of a screen's widgets. Its subtree is drawn in hierarchy order (parents
// before children, siblings in order), so later widgets cover earlier ones and take
// pointer hits first. Canvases are drawn by sortOrder, then in creation order.
//
// The scaler maps a layout made for referenceResolution onto the window:
//   Expand (default): scale = min(w / refW, h / refH): the canvas is at least the
//     reference size on both axes, so nothing laid out for it overlaps on wider phones
//     (20:9 gets extra width) or taller windows (extra height);
//   MatchWidthOrHeight: 2^lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight);
//   Shrink: scale = max(...); ConstantPixelSize: scale = scaleFactor.
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

enum class ScreenMatchMode { Expand, MatchWidthOrHeight, Shrink, ConstantPixelSize };

class Canvas : public Component {
public:
  glm::vec2 referenceResolution{1280, 720};
  ScreenMatchMode matchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 1.0f;  // 0 width, 1 height (MatchWidthOrHeight only)
  float scaleFactor = 1.0f;         // ConstantPixelSize only
  int sortOrder = 0;

  // Window pixels per canvas unit for a window of this size.
  float ScaleFor(glm::vec2 screenPixels) const;
  // Canvas size in canvas units after the last layout.
  glm::vec2 size() const { return size_; }
  float scale() const { return scale_; }

private:
  friend class UiSystem;
  glm::vec2 size_{0, 0};
  float scale_ = 1.0f;
};

}  // namespace engine
