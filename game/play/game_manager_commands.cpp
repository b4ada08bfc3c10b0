// The gameplay controller's scene loads and panel closing.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/ui_image.h"
#include "game/play/game_manager.h"
#include "game/state/scene_ids.h"
#include "game/state/game_stat.h"

namespace game {

void GameManager::AllPannelOff() {
  for (ObjectRef* p : {&ui.pauseScreen, &ui.levelComplete, &ui.levelFail})
    if (*p) (*p)->SetActive(false);
}

void GameManager::LoadScenes(int index, bool) { StartRoutine(LoadAsynchornouslly(index, false)); }

// The loading panel for 2 s of real time (so it also ends while paused), its bar
// filling as the time runs, then the scene in this frame.
engine::Routine GameManager::LoadAsynchornouslly(int index, bool) {
  if (ui.loadingScreen) ui.loadingScreen->SetActive(true);
  constexpr double kWait = 2.0;
  const double start = world().clock().realTime;
  if (ui.loadingBar) ui.loadingBar->fillAmount = 0;
  while (world().clock().realTime - start < kWait - 1e-9) {
    if (ui.loadingBar)
      ui.loadingBar->fillAmount = static_cast<float>(std::min(1.0, (world().clock().realTime - start) / kWait));
    co_await engine::NextFrame{};
  }
  if (ui.loadingBar) ui.loadingBar->fillAmount = 1;
  world().LoadScene(index);
}

void GameManager::LoadLevel(int id) {
  if (GameStat* stat = GameStat::instance.get()) stat->levelId = id;
  world().LoadScene(kGameplayScene);
}

}  // namespace game
