#pragma once
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

// "rewarded PATH": fires the reward action bound to the rewarded-video button at PATH, as
// a paid-out video would; refused while the button is not on screen.
void AppendFrontendScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
