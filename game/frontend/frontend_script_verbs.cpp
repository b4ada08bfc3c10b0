/*
 * Adds a script verb that earns a video reward with no video played, by invoking the action held
 * in the target's VideoReward; every refusal comes back as text, success as an empty string.
 */
#include "game/frontend/frontend_script_verbs.h"

#include "engine/core/world.h"
#include "game/frontend/video_reward.h"

namespace game {

void AppendFrontendScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  engine::ScriptVerb reward;
  reward.name = "rewarded";
  reward.usage = "rewarded PATH";
  reward.check = [](const std::vector<std::string>& args) -> std::string {
    return args.size() == 1 ? "" : "rewarded wants the path of a rewarded-video button";
  };
  reward.run = [](engine::World& world, const std::vector<std::string>& args, std::ostream&) -> std::string {
    // Reads args[0] without testing the count, so it depends on check having accepted exactly one
    // argument.
    engine::Object* o = world.Find(args[0]);
    if (!o) return "no object at " + args[0];
    auto* r = o->GetComponent<VideoReward>();
    if (!r) return args[0] + " carries no video reward";
    if (!o->activeInHierarchy()) return args[0] + " is not on screen: its reward cannot be earned now";
    r->reward.Invoke();
    return "";
  };
  verbs.push_back(std::move(reward));
}

}  // namespace game
