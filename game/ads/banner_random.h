#pragma once
// A promotion picture on an image: a random app on becoming active and, with
// randFlag, a fresh random pick every 3 s of real time; a tap opens the app on show.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/ads/promo_picture.h"

namespace game {

struct AdData {
  PromoPicture NativeAD;
  std::string ADPackageName;
};

class BannerRandom : public engine::Component {
public:
  std::vector<AdData> Ads;
  int rand = 0;
  bool randFlag = true;
  std::string storePage;  // address prefix; the package name is appended

  engine::Routine ChangeBanner();
  void RateLinks();

  void OnEnable() override;

private:
  void Pick();
};

}  // namespace game
