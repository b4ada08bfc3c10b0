#pragma once
// Scenario-script commands for the follow camera (the keys "c" and "g" and the
// on-screen camera and reposition controls reach it as a player does; these reach the
// operations no key is bound to):
//   camera switch     next stunt view, back to the follow view after the last
//   camera view N     stunt view N (0 the follow view)
//   camera rest       RestBike: set the bike upright (then 2 s of rest)
//   camera lights     PoliceLightSwitch: the vehicle's light bar on or off
//   camera rot        Rot: the camera to the second stunt view
//   camera angle DEG  the follow view's pitch
#include <vector>

#include "engine/core/script_verb.h"

namespace game {

void AppendCameraScriptVerbs(std::vector<engine::ScriptVerb>& verbs);

}  // namespace game
