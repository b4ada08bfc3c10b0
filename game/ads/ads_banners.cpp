// Banner operations of AdsController: the standard banner (320 x 50), the medium
// rectangle (300 x 250, called native in the names), the CP native ad that stands in
// for it, and the banner spacers.
#include <string>

#include "engine/core/object.h"
#include "game/ads/ads_controller.h"
#include "game/ads/ads_format.h"

namespace game {

using engine::admob::AdError;
using engine::admob::AdSize;
using engine::admob::AdValue;

// Replaces any earlier view with a new one and starts its load. When a check fails it returns
// before touching bannerView, so an existing banner stays as it was.
void AdsController::RequestBanner() {
  if (!Admob() || !IsInternetAvailable() || !admob_) return;
  if (bannerView) bannerView->Destroy();
  bannerView = admob_->CreateBannerView(BannerID, AdSize::Banner(), _BannerPostions);
  // Handlers run on the network's thread: log there, everything else on the frame loop.
  bannerView->OnBannerAdLoaded = [this] {
    PrintStatus("Banner ad loaded.");
    QueueEvent(&AdsController::OnAdLoadedEvent);
  };
  bannerView->OnBannerAdLoadFailed = [this](const AdError& error) {
    PrintStatus("Banner ad failed to load with error: " + error.ToString());
    QueueEvent(&AdsController::OnAdFailedToLoadEvent);
  };
  bannerView->OnAdOpening = [this] {
    // The spacer is a scene object, so the switch is posted to the frame loop. QueueEvent posts
    // the event the same way, behind it.
    OnFrameLoop([this] { SetBannerSpace(); });
    PrintStatus("Banner ad opening.");
    QueueEvent(&AdsController::OnAdOpeningEvent);
  };
  bannerView->OnAdClosed = [this] {
    PrintStatus("Banner ad closed.");
    QueueEvent(&AdsController::OnAdClosedEvent);
  };
  bannerView->OnAdPaid = [](const AdValue& value) { PrintStatus(PaidEventLine("Banner ad received a paid event.", value)); };
  bannerView->LoadAd(request());
}

// Follows the steps of RequestBanner for the medium rectangle, with its own id, position and
// spacer, but raises the same four events, so a listener cannot tell from the event which banner
// it came from.
void AdsController::RequestBannerNative() {
  if (!Admob() || !IsInternetAvailable() || !admob_) return;
  if (bannerViewNative) bannerViewNative->Destroy();
  bannerViewNative = admob_->CreateBannerView(NativeBannerID, AdSize::MediumRectangle(), _NativeBannerPostions);
  bannerViewNative->OnBannerAdLoaded = [this] {
    PrintStatus("Nativebanner ad loaded.");
    QueueEvent(&AdsController::OnAdLoadedEvent);
  };
  bannerViewNative->OnBannerAdLoadFailed = [this](const AdError& error) {
    PrintStatus("Nativebanner ad failed to load with error: " + error.ToString());
    QueueEvent(&AdsController::OnAdFailedToLoadEvent);
  };
  bannerViewNative->OnAdOpening = [this] {
    OnFrameLoop([this] { SetShown(_NativeSpace, true); });
    PrintStatus("Nativebanner ad opening.");
    QueueEvent(&AdsController::OnAdOpeningEvent);
  };
  bannerViewNative->OnAdClosed = [this] {
    PrintStatus("Nativebanner ad closed.");
    QueueEvent(&AdsController::OnAdClosedEvent);
  };
  // The medium rectangle reports its earnings in the standard banner's words.
  bannerViewNative->OnAdPaid = [](const AdValue& value) {
    PrintStatus(PaidEventLine("Banner ad received a paid event.", value));
  };
  bannerViewNative->LoadAd(request());
}

// Without a view this only requests one; the spacer then waits for OnAdOpening.
void AdsController::ShowBanner() {
  if (!isAdmobInitialized) return;
  if (!DeviceInculdeExculde_Flag || !IsInternetAvailable()) return;
  if (bannerView) {
    bannerView->Show();
    SetBannerSpace();
  } else {
    RequestBanner();
  }
}

// The spacers go first, before the checks, so the layout closes up even when offline or before
// AdMob is ready.
void AdsController::HideBanner() {
  SetShown(_BannerSpaceLeft, false);
  SetShown(_BannerSpaceTop, false);
  if (Admob() && IsInternetAvailable() && bannerView) bannerView->Hide();
}

// The position is stored even when there is no view yet, and the next RequestBanner uses it.
void AdsController::ChangeBannerPosition(BannerPosition position) {
  _BannerPostions = position;
  if (isAdmobInitialized && bannerView) {
    bannerView->SetPosition(position);
    SetBannerSpace();
  }
}

// Top and TopLeft each show their own spacer and hide the other; for another position both stay as
// they are.
void AdsController::SetBannerSpace() {
  if (_BannerPostions == BannerPosition::Top) {
    SetShown(_BannerSpaceTop, true);
    SetShown(_BannerSpaceLeft, false);
  } else if (_BannerPostions == BannerPosition::TopLeft) {
    SetShown(_BannerSpaceLeft, true);
    SetShown(_BannerSpaceTop, false);
  }
}

// Without AdMob or a connection the CP native ad takes the place, and the early return leaves the
// standard banner alone.
void AdsController::ShowBannerNative() {
  if (!Admob() || !IsInternetAvailable()) {
    ShowCPNative();
    return;
  }
  if (bannerViewNative) {
    bannerViewNative->Show();
    SetShown(_NativeSpace, true);
  } else {
    RequestBannerNative();
  }
  // Reached whether the view was shown or just requested: the standard banner makes way until
  // HideBannerNative brings it back.
  HideBanner();
}

void AdsController::ShowCPNative() {
  SetShown(_CPNativeAd, true);
  SetShown(_NativeSpace, true);
}

// Hides both the spacer and the CP ad, whichever kind was showing, before the AdMob check.
// ShowBanner at the end also requests a standard banner if there is none.
void AdsController::HideBannerNative() {
  SetShown(_NativeSpace, false);
  SetShown(_CPNativeAd, false);
  if (!Admob()) return;
  if (bannerViewNative) bannerViewNative->Hide();
  ShowBanner();
}

}  // namespace game
