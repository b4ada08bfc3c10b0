#pragma once
// Scenario-script commands of the ads and analytics subsystem:
//   device KEY VALUE     model TEXT | api N|none | memory MB | network none|mobile|wifi
//   admob KEY VALUE      the AdMob stand-in's settings (engine/ads/admob_stand_in.h)
//   pulse KEY VALUE      the Pulse Ads stand-in's settings (engine/ads/pulse_ads_stand_in.h)
//   firebase KEY VALUE   status NAME | check ok|fails | latency S
//   ads OPERATION [ARG]  calls an AdsController operation (ShowBanner, ShowWatchVideoAD Admob, ...)
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

void AppendAdsScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
