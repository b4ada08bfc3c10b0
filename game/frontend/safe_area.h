#pragma once
// Keeps its children off the screen's edges: every child is stretched over this
// object's rectangle minus a margin, wider at the sides on screens wider than 16:9
// (where phones put their camera notch and round corners).
#include <algorithm>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/layout_participant.h"
#include "engine/ui/rect_transform.h"

namespace game {

class SafeArea : public engine::Component, public engine::LayoutParticipant {
public:
  float margin = 24;          // canvas units on every side
  float wideShare = 0.2f;     // share of the width beyond 16:9 added at each side
  // Height covered along the top edge right now (a banner's strip), canvas units; the
  // children start below it.
  std::function<float()> coveredTop;

  glm::vec4 Insets(glm::vec2 size) const {  // left, top, right, bottom
    float extra = size.x - size.y * 16.0f / 9.0f;
    float side = margin + (extra > 0 ? extra * wideShare : 0.0f);
    float top = margin;
    if (coveredTop) top = std::max(top, coveredTop() + margin * 0.5f);
    return {side, top, side, margin};
  }
  void ArrangeChildren(glm::vec2 ownSize) override {
    glm::vec4 in = Insets(ownSize);
    for (std::size_t i = 0; i < object().childCount(); ++i)
      if (auto* rt = object().child(i)->GetComponent<engine::RectTransform>()) rt->Stretch(in.x, in.y, in.z, in.w);
  }
};

}  // namespace game
