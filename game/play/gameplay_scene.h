#pragma once
// The gameplay scene (index 2), wired the way a scene file would wire it: the
// controller with its records, the level and vehicle lists, the cameras, the course's
// start and finish objects, the driving interface and the pause, level-complete,
// level-failed, revive and loading panels.
//
// Object paths (for scripts and tests): "GameManager"; "Canvas/HUD" (the driving
// interface with "NitroGauge/Fill"), "Canvas/CoinBar/Coins", "Canvas/LevelNo/Label",
// "Canvas/DrivingControls/..." (see driving_controls.h; "Reposition" is the reposition
// button), "Canvas/Countdown/Three|Two|One", "Canvas/PopUp/Box/Label", "Canvas/Skip",
// "Canvas/PausePanel/Card/{Coins,Resume,Restart,Menu,Music,SFX,QualityPrev,Quality,QualityNext}",
// "Canvas/LevelComplete/Card/{StuntReward,Reward,Total,Turns,Time,Medal,Best,Next,Restart,Menu,DoubleReward}",
// "Canvas/LevelFail/Card/{StuntReward,Reward,Total,Restart,Menu}",
// "Canvas/RevivePanel/Card/{Ring,Seconds,WatchVideo}", "Canvas/LoadingPanel/Card/BarBack/Bar".
namespace engine {
class World;
}

namespace game {
namespace content {
struct ContentSet;
}

struct GameplaySceneOptions {
  bool showCutscene = false;  // play the level's opening fly-by before the bike appears
  bool builtInCourse = false; // the built-in level and bike instead of the game's content
};

void BuildGameplayScene(engine::World& world, const GameplaySceneOptions& options = {});

// How many levels and vehicles the scene offers (valid levelId / vehicleId are below).
int GameplayLevelCount(const content::ContentSet& content);
int GameplayVehicleCount(const content::ContentSet& content);
// The level and vehicle the next gameplay scene of this world starts with (each only
// when 0 or above), as the front end's choice would set them; used once.
void ChooseLevelAndVehicle(engine::World& world, int levelId, int vehicleId);

}  // namespace game
