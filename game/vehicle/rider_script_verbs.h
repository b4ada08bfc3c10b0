#pragma once
// Scenario-script commands for the rider:
//   rider stunt N        start stunt pose N (1 to 3) the way a booster does; 0 ends it
//   rider view YAW DIST  look at the rider from YAW degrees around the bike (0 behind,
//                        90 from its right) at DIST metres; "rider view chase" goes back
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

void AppendRiderScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
