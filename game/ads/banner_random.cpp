#include "game/ads/banner_random.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/device_services.h"

namespace game {

void BannerRandom::Pick() {
  if (Ads.empty()) return;
  rand = world().random().Range(0, static_cast<int>(Ads.size()));
  ShowPicture(object().GetComponent<engine::UiImage>(), Ads[static_cast<std::size_t>(rand)].NativeAD);
}

void BannerRandom::OnEnable() {
  if (Ads.empty()) return;
  Pick();
  if (randFlag) StartRoutine(ChangeBanner());
}

engine::Routine BannerRandom::ChangeBanner() {
  for (;;) {  // a new banner every 3 s while shown (a loop: clang reads a restart as recursion)
    co_await engine::WaitRealSeconds{3};
    Pick();
  }
}

void BannerRandom::RateLinks() {
  if (rand < 0 || rand >= static_cast<int>(Ads.size())) return;
  // Only a web address is handed to the system (the services refuse anything else).
  if (auto* services = world().service<engine::DeviceServices>()) services->OpenURL(storePage + Ads[static_cast<std::size_t>(rand)].ADPackageName);
}

}  // namespace game
