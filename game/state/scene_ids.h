#pragma once
// The game's scene numbers: consent (0), menu (1), gameplay (2), the vehicle test
// track (10). The scenes themselves are registered by game/scenes/.
namespace game {

constexpr int kConsentScene = 0;
constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;
constexpr int kTestTrackScene = 10;

}  // namespace game
