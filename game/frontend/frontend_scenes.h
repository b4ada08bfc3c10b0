#pragma once
// The front end's scenes, built the way a scene file wires them: the consent scene
// (index 0) and the menu scene (index 1) with the garage, the level list, the settings,
// the shop, the exit question and the daily-reward window.
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

// Deployment settings of the front end (the addresses the menu and consent open).
struct FrontendSettings {
  std::string privacyPage = "https://stuntbike.example.com/privacy";
  std::string storePage = "https://play.google.com/store/apps/details?id=com.example.stuntbike";
};
FrontendSettings DefaultFrontendSettings(engine::World& world);
// The tips the loading screens show.
const std::vector<std::string>& LoadingTips();

void BuildConsentScene(engine::World& world);
void BuildMenuScene(engine::World& world);

// The garage's records of the seven vehicles: name, price and the four property bars
// (speed, acceleration, handling, grip), from the content.
struct GarageVehicle {
  std::string name;
  int price;
  std::vector<float> bars;
};
std::vector<GarageVehicle> GarageVehicles(engine::World& world);

}  // namespace game
