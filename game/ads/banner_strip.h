#pragma once
// The strip along the top of the screen that the standard banner covers, and a layout
// component that keeps a widget's top-anchored children below it (the gameplay HUD's
// coin bar, level label, dashboard and top buttons).
#include <functional>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/layout_participant.h"

namespace engine {
class RectTransform;
}

namespace game {

// Height in canvas units of the banner spacer shown along the top (0: none, or no ads).
float BannerStripHeight();

// What the banners on screen cover, in canvas units: the strip along the top (the
// standard banner's spacer), the strip along the bottom (the CP banner) and the box in
// the bottom-left corner (the medium rectangle's spacer or the CP native ad).
struct BannerCover {
  float top = 0;
  float bottom = 0;
  glm::vec2 bottomLeft{0, 0};  // width, height; 0 when none
};
BannerCover CoveredByBanners();

class BelowBannerStrip : public engine::Component, public engine::LayoutParticipant {
public:
  // Height covered along the top right now; BannerStripHeight unless set (tests).
  std::function<float()> coveredTop;

  // Children anchored on the top edge move down by the covered height, from where they
  // were placed; the others are left alone.
  void ArrangeChildren(glm::vec2 ownSize) override;

private:
  std::unordered_map<const engine::RectTransform*, float> placedY_;
};

}  // namespace game
