#pragma once
// Clips the drawing and the pointer hits of its children to its own rectangle
// (a scroll view's viewport). Masks nest: a child is clipped by every mask above it.
#include "engine/core/component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
