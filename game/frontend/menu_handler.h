#pragma once
// The menu scene's controller: its screens and cameras, the command dispatcher of the
// menu's buttons (each command with its sound and analytics event), the coin label and
// its counting routines, the one-line message popup of the whole front end, the
// showroom stand and the loading screen before the gameplay scene.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world_instance.h"
#include "engine/ui/ui_texture.h"

namespace engine {
class Object;
class Slider;
class Text;
class UiImage;
class FadeGroup;
}  // namespace engine

namespace game {

class MenuHandler : public engine::Component, public engine::Inspectable {
public:
  static engine::WorldInstance<MenuHandler> instance;  // the menu scene's, per world

  engine::WeakRef<engine::Slider> musicSlider, sfxSlider;
  engine::UiSprite shopHighlight;  // the shop's highlighted tab picture
  std::string privacy;  // privacy policy page
  std::string rateUs;   // the game's store page
  engine::WeakRef<engine::Object> menuCam, garageCam, garageBlendCam;
  engine::WeakRef<engine::Object> dailyReward, rewardCanvas;
  engine::WeakRef<engine::Object> loadingScreen;
  engine::WeakRef<engine::Object> menuScreen, garageScreen, missionScreen, exitScreen, settingScreen, shopScreen;
  engine::WeakRef<engine::UiImage> coinBtn;
  engine::WeakRef<engine::Object> coinPanel;
  engine::WeakRef<engine::Object> notEnoughImg;  // child 0 / child 0 carries the message label
  engine::WeakRef<engine::Object> moreGamesPanel;
  std::vector<engine::WeakRef<engine::Object>> allVehicles;  // by vehicle id
  engine::WeakRef<engine::Text> totalCoinText;
  engine::WeakRef<engine::Text> rewardCoins;
  engine::WeakRef<engine::FadeGroup> canvas;

  void OnCreate() override;  // time scale 1, instance, FirstTimeCheck
  void OnStart() override;   // sliders, coin label, stand, music, "MainMenu"
  void OnDestroy() override;

  // One menu command; exact and case-sensitive; anything else is ignored.
  void ButtonActions(const std::string& name);
  // Shows `msg` in the message popup, afresh even when it is already up.
  void NotEnougCoins(const std::string& msg);
  // Reward action of the rewarded-video coin offer (bound in the scene): 100 coins.
  void AddRewardCoins();
  // Counting routines of the coin label: up in steps of 10, down in steps of 100,
  // one step each 0.03 s of game time.
  void ShopCoinsUpdater(int cointStart, int rewards);
  void DeductFromCoins(int cointStart, int rewards);
  // Shows the loading screen and loads scene `index` 2 s of game time later.
  void LoadAsynchornouslly(int index);
  // Shows the stored current vehicle on the stand.
  void ActiveCurrentPlayer();
  void PlaySFX(int id);
  void PlayBGSource(int id, bool loop);
  // Opens a web page (bound), then plays effect 3.
  void GoToURL(const std::string& URL);
  // An analytics event named by the scene (other-games buttons).
  void CPAnalytics(const std::string& link);
  // The interface fades out while a button is held and back in when it is let go.
  void OnBtnClickDown();
  void OnBtnClickUp();

  std::string InspectName() const override { return "MenuHandler"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void FirstTimeCheck();
  void ShowVehicleFromGarage();
  void OpenAddress(const std::string& address);
  engine::Routine CountUp(int shown, int target);
  engine::Routine CountDown(int shown, int target);
  engine::Routine LoadAfterLoadingScreen(int index);
  engine::Routine ShowStandLater();
  engine::Routine Fade(float from, float to, int generation);

  int fadeGeneration_ = 0;
  std::string lastMessage_;
  std::vector<std::string> openedAddresses_;
};

}  // namespace game
