#include "game/world/auto_disable.h"

#include "engine/core/object.h"

namespace game {

// The routine belongs to the object, so hiding the object drops it.
void AutoDisable::OnEnable() { StartRoutine(DisableAfterDelay()); }

void AutoDisable::DisableIt() { object().SetActive(false); }

engine::Routine AutoDisable::DisableAfterDelay() {
  co_await engine::WaitSeconds{delay};
  DisableIt();
}

}  // namespace game
