#pragma once
// Scenario-script commands of the gameplay scene.
#include <string>
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

// "reward fire": pays the rewarded video's bound reward action, as the network would.
// "summary": one line saying where the run stands (the level and how it went, the time
// in it, the coins, where the log is).
void AppendPlayScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

// That line: "summary: level 1 complete after 31.2 s in the level, 550 coins; log: PATH".
std::string RunSummary(engine::World& world);

}  // namespace game
