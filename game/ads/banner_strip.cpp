/*
 * Measures how much of the canvas the visible ad panels cover and shifts top-anchored children by
 * the height of the top strip. The measuring functions read the ad controller's panels afresh on
 * each call, count only those active in the hierarchy, and report zero without a controller. The
 * layout pass adds the measured height to a remembered position.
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

BannerCover CoveredByBanners() {
  BannerCover cover;
  cover.top = BannerStripHeight();
  AdsController* ads = AdsController::Existing();
  if (!ads) return cover;
  auto shownRect = [](engine::Object* o) -> engine::RectTransform* {
    return o && o->activeInHierarchy() ? o->GetComponent<engine::RectTransform>() : nullptr;
  };
  // Both are anchored on the bottom edge: what they cover reaches up from it by their
  // height plus their lift off it.
  if (auto* rt = shownRect(ads->_CPBannerAd.get())) cover.bottom = rt->sizeDelta.y - rt->anchoredPosition.y;
  for (engine::Object* box : {ads->_NativeSpace.get(), ads->_CPNativeAd.get()})
    if (auto* rt = shownRect(box)) {
      cover.bottomLeft.x = std::max(cover.bottomLeft.x, rt->anchoredPosition.x + rt->sizeDelta.x);
      // A lift off the bottom edge is a negative y here: a box 250 high at y -20 covers 270.
      cover.bottomLeft.y = std::max(cover.bottomLeft.y, rt->sizeDelta.y - rt->anchoredPosition.y);
    }
  return cover;
}

void BelowBannerStrip::ArrangeChildren(glm::vec2 /*ownSize*/) {
  const float covered = coveredTop ? coveredTop() : BannerStripHeight();
  for (std::size_t i = 0; i < object().childCount(); ++i) {
    auto* rt = object().child(i)->GetComponent<engine::RectTransform>();
    if (!rt || rt->anchorMax.y != 0.0f) continue;  // not anchored on the top edge
    // try_emplace keeps the first y seen, so repeated passes don't add up: a child placed at 10
    // under a strip of 90 stays at 100, and returns to 10 once the strip goes.
    auto [it, added] = placedY_.try_emplace(rt, rt->anchoredPosition.y);
    rt->anchoredPosition.y = it->second + covered;
  }
}

}  // namespace game
