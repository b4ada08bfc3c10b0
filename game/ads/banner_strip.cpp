/*
 * Measures how far the ad controller's active spacers reach down and shifts top-anchored children
 * by that much, always from the y each child had when first seen.
 */
#include "game/ads/banner_strip.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ads_controller.h"

namespace game {

float BannerStripHeight() {
  AdsController* ads = AdsController::Existing();
  if (!ads) return 0.0f;
  float covered = 0;
  for (engine::Object* band : {ads->_BannerSpaceTop.get(), ads->_BannerSpaceLeft.get()})
    if (band && band->activeInHierarchy())
      if (auto* rt = band->GetComponent<engine::RectTransform>()) covered = std::max(covered, rt->sizeDelta.y);
  return covered;
}

void BelowBannerStrip::ArrangeChildren(glm::vec2 /*ownSize*/) {
  const float covered = coveredTop ? coveredTop() : BannerStripHeight();
  for (std::size_t i = 0; i < object().childCount(); ++i) {
    auto* rt = object().child(i)->GetComponent<engine::RectTransform>();
    if (!rt || rt->anchorMax.y != 0.0f) continue;  // not anchored on the top edge
    // try_emplace stores y on the first pass only. A child placed at 10 with 50 covered goes to
    // 60, stays there on later passes and returns to 10 when nothing is covered.
    auto [it, added] = placedY_.try_emplace(rt, rt->anchoredPosition.y);
    rt->anchoredPosition.y = it->second + covered;
  }
}

}  // namespace game
