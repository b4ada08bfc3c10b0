#pragma once
// Scenario-script commands for the rider:
//   rider stunt N        start stunt pose N (1 to 3) the way a booster does; 0 ends it
//   rider view YAW DIST  look at the rider from YAW degrees around the bike (0 behind,
//                        90 from its right) at DIST metres; "rider view chase" goes back
//   fx blur S            radial blur of strength S (0 to 1) over the view; 0 switches it off
//   fx light R G B A     linear-light blend with colour R G B (0 to 1) at amount A
//   fx sparks N          a particle emitter on the rider's bike, N particles a second (0 stops)
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

void AppendRiderScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
