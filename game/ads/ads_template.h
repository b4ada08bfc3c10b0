#pragma once
// The "AdsController" template shipped with the game: the controller with its ad
// units, exclusion list and banner positions, and the screen objects it works on
// (banner spacers, the game's own promotion banners, the two loading panels), on a
// canvas above the game's screens and below the networks' own ads.
#include "engine/core/world.h"

namespace game {

const engine::Template& AdsControllerTemplate();

// Where the promoted apps' store pages start; the package name is appended.
inline constexpr const char* kStorePageAddress = "https://play.google.com/store/apps/details?id=";

}  // namespace game
