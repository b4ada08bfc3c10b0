/*
 * Polls the stored coin total and writes it into a text label, using a routine that loops without
 * an end of its own.
 */
#include "game/frontend/update_coins.h"

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/state/coins.h"
#include "game/state/store_access.h"

namespace game {

void UpdateCoins::OnCreate() { currencyText = object().GetComponent<engine::Text>(); }

void UpdateCoins::OnEnable() { StartRoutine(Refresh()); }

engine::Routine UpdateCoins::Refresh() {
  for (;;) {
    UpdateCurrency();
    co_await engine::WaitRealSeconds{1.0};
  }
}

void UpdateCoins::UpdateCurrency() {
  // Without a Text on the object nothing is written.
  if (engine::Text* t = currencyText.get()) t->text = std::to_string(ReadCoins(Store(world())));
}

}  // namespace game
