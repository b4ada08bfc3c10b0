#include "game/ads/show_ads_on_pannels.h"

#include "engine/core/object.h"
#include "game/ads/ads_controller.h"

namespace game {

void ShowAdsOnPannels::IsInteractableButton(bool interactable) {
  for (auto& b : _buttons)
    if (engine::Button* button = b.get()) button->interactable = interactable;
}

void ShowAdsOnPannels::OnEnable() {
  IsInteractableButton(false);
  StartRoutine(ShowAd());
}

engine::Routine ShowAdsOnPannels::ShowAd() {
  running_ = true;
  co_await engine::WaitRealSeconds{_waitPlayAds};
  AdsController* ads = AdsController::Instance(world());
  AdsController::SetShown(ads->_LoadingScreen, true);
  loadingShown_ = true;
  co_await engine::WaitRealSeconds{3};
  AdsController::Instance(world())->CompleteAds();
  co_await engine::WaitRealSeconds{4.5};
  ads = AdsController::Instance(world());
  if (IsNative) ads->ShowBannerNative();
  if (IsCpBanner) AdsController::SetShown(ads->_CPBannerAd, true);
  AdsController::SetShown(ads->_LoadingScreen, false);
  loadingShown_ = false;
  IsInteractableButton(true);
  running_ = false;
}

void ShowAdsOnPannels::OnDisable() {
  AdsController* ads = AdsController::Existing();
  if (!ads) return;
  if (IsNative) ads->HideBannerNative();
  if (IsCpBanner) AdsController::SetShown(ads->_CPBannerAd, false);
  // The sequence stops with the panel; the loading panel belongs to the controller and
  // outlives this screen, so it comes down here, and the buttons are not left locked.
  if (loadingShown_) AdsController::SetShown(ads->_LoadingScreen, false);
  if (running_) IsInteractableButton(true);
  loadingShown_ = false;
  running_ = false;
}

}  // namespace game
