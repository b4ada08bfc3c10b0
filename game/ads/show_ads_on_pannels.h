#pragma once
// On a panel: when it opens, its buttons lock, an interstitial shows after a pause,
// then the medium rectangle and/or the CP banner come up and the buttons unlock
// (_waitPlayAds + 7.5 s of real time after opening). When it closes those banners go.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"

namespace game {

class ShowAdsOnPannels : public engine::Component {
public:
  bool IsNative = false;
  bool IsCpBanner = true;
  float _waitPlayAds = 2.0f;  // real seconds from opening to the loading panel
  std::vector<engine::WeakRef<engine::Button>> _buttons;

  void IsInteractableButton(bool interactable);
  engine::Routine ShowAd();

  void OnEnable() override;
  void OnDisable() override;

private:
  bool loadingShown_ = false;  // this panel put the loading panel up and has not taken it down
  bool running_ = false;
};

}  // namespace game
