/*
 * Steps an index through the banner list and paints the entry it points at. The link opener reads
 * the same index, so a tap goes to the picture on show. Enabling resets the index and starts the
 * timed loop, which disabling stops.
 */
#include "game/ads/banner_cp.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/device_services.h"

namespace game {

void BannerCp::OnEnable() {
  cpcount = 0;
  if (!banner.empty()) StartRoutine(CpBannerActive());
}

void BannerCp::ShowEntry() {
  if (cpcount < 0 || cpcount >= static_cast<int>(banner.size())) return;
  const BannerData& d = banner[static_cast<std::size_t>(cpcount)];
  ShowPicture(cptitle.get(), d.gamebg);
  ShowPicture(Image1.get(), d.Image1);
  ShowPicture(Image2.get(), d.Image2);
  ShowPicture(Image3.get(), d.Image3);
}

engine::Routine BannerCp::CpBannerActive() {
  ShowEntry();
  for (;;) {
    co_await engine::WaitRealSeconds{3};
    ++cpcount;
    // With three entries the index runs 0, 1, 2, and the 3 that follows wraps to 0.
    if (cpcount > static_cast<int>(banner.size()) - 1) cpcount = 0;
    ShowEntry();
  }
}

void BannerCp::GameOpenLink() {
  if (cpcount < 0 || cpcount >= static_cast<int>(banner.size())) return;
  // Only a web address is handed to the system (the services refuse anything else).
  if (auto* services = world().service<engine::DeviceServices>()) services->OpenURL(storePage + banner[static_cast<std::size_t>(cpcount)].packageName);
}

}  // namespace game
