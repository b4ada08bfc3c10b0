#pragma once
// Script commands of the content: "autopilot on|off" hands the scene's vehicle to the
// autopilot (the level's waypoints) or gives it back; "content" prints the loaded
// levels, vehicles and refused files.
#include <vector>

#include "engine/core/script_verb.h"

namespace game::content {

void AppendContentScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game::content
