/*
 * Drains the ring and counts the label down over five seconds of clock time, then starts the
 * failed ending as a routine on the GameManager.
 */
#include "game/play/revive_game.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/play/game_manager.h"
#include "game/play/play_labels.h"

namespace game {

void ReviveGame::OnStart() { StartRoutine(Countdown()); }

engine::Routine ReviveGame::Countdown() {
  temp = false;
  if (reviveFiller) reviveFiller->fillAmount = 1;
  SetLabel(reviveText, "5");
  co_await engine::WaitSeconds{0.5};
  double a = 0;
  while (a < 5) {
    a += world().clock().deltaTime;
    // Capped so the last frame's overshoot can't make the fill negative. At a = 2 the fill is 0.6
    // and the label shows 3.
    float fill = 1.0f - static_cast<float>(std::min(a / 5.0, 1.0));
    if (reviveFiller) reviveFiller->fillAmount = fill;
    SetLabel(reviveText, std::to_string(static_cast<int>(std::lround(fill * 5))));
    co_await engine::NextFrame{};
  }
  co_await engine::WaitSeconds{0.035};
  if (!temp)
    if (GameManager* gm = GameManager::instance.get()) gm->StartRoutine(gm->GameOver(false, 0));
}

}  // namespace game
