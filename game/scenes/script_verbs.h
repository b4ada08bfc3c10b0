#pragma once
// The game's own scenario-script commands, added to the runner's built-in ones.
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

// Every game verb; each subsystem appends its own in script_verbs.cpp.
const std::vector<engine::ScriptVerb>& ScriptVerbs();

}  // namespace game
