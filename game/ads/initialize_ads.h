#pragma once
#include "engine/core/component.h"
#include "game/ads/ads_controller.h"

namespace game {

// In the first scene: makes sure the ad controller exists from the start.
class InitializeAds : public engine::Component {
public:
  void OnCreate() override { AdsController::Instance(world())->Initialize(); }
};

}  // namespace game
