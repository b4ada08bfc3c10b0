#pragma once
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

// "rewarded PATH": fires the reward action bound to the rewarded-video button at PATH, as
// a paid-out video would; refused while the button is not on screen.
// "dailyreward resetPrize on|off": whether a missed day starts the daily reward's cycle
// again, for the menu on screen and every later one of the run.
void AppendFrontendScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
