/*
 * Works out how many window pixels one canvas unit covers; without a usable reference or window
 * size it falls back to scaleFactor, kept above zero.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::ScaleFor(glm::vec2 s) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0)
    return std::max(scaleFactor, 1e-3f);
  float sx = s.x / referenceResolution.x, sy = s.y / referenceResolution.y;
  switch (matchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: {
      float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // Blending logarithms lets opposite ratios cancel: 2 and 0.5 at t = 0.5 give 1, not 1.25.
      return std::exp2(std::log2(sx) * (1 - t) + std::log2(sy) * t);
    }
    case ScreenMatchMode::ConstantPixelSize: return std::max(scaleFactor, 1e-3f);
  }
  return 1.0f;
}

}  // namespace engine
