#pragma once
// Scenario-script commands of the gameplay scene.
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

// "reward fire": pays the rewarded video's bound reward action, as the network would.
void AppendPlayScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
