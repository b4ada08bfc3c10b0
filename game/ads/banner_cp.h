#pragma once
// The game's own promotion banner: rotates through other apps every 3 s of real time
// while active, starting from the first each time; a tap opens the app on show.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "game/ads/promo_picture.h"

namespace engine {
class Object;
}

namespace game {

struct BannerData {
  std::string packageName;
  PromoPicture gamebg;
  PromoPicture Image1, Image2, Image3;
};

class BannerCp : public engine::Component {
public:
  std::vector<BannerData> banner;
  engine::WeakRef<engine::Object> cpmain;  // the banner's root; not used by the logic
  engine::WeakRef<engine::UiImage> cptitle;
  engine::WeakRef<engine::UiImage> Image1, Image2, Image3;
  int cpcount = 0;
  std::string storePage;  // address prefix; the package name is appended

  engine::Routine CpBannerActive();
  void GameOpenLink();

  void OnEnable() override;
  void OnDisable() override { StopAllRoutines(); }

private:
  void ShowEntry();
};

}  // namespace game
