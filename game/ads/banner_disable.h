#pragma once
// While its object is active every banner place is empty; when it goes inactive the
// medium rectangle (or the CP native ad) comes back and the standard banner stays hidden.
#include "engine/core/component.h"
#include "game/ads/ads_controller.h"

namespace game {

class bannerDisable : public engine::Component {
public:
  void OnEnable() override {
    AdsController* ads = AdsController::Instance(world());
    ads->HideBannerNative();
    ads->HideBanner();
  }
  void OnDisable() override {
    if (AdsController* ads = AdsController::Existing()) ads->ShowBannerNative();
  }
};

}  // namespace game
