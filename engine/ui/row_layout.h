#pragma once
// Lines up the active children in a row (or a column) with spacing and padding, each
// keeping its own size, centred across the row. With fitContent the object's own size
// along the row grows to hold them (a scroll view's content).
#include "engine/core/component.h"
#include "engine/ui/layout_participant.h"

namespace engine {

class RowLayout : public Component, public LayoutParticipant {
public:
  bool vertical = false;
  float spacing = 0;
  float paddingStart = 0;  // left (or top)
  float paddingEnd = 0;    // right (or bottom)
  bool fitContent = false;

  void PrepareLayout() override;
  void ArrangeChildren(glm::vec2 ownSize) override;
};

}  // namespace engine
