/*
 * Adds two script verbs that act on front-end rewards to the caller's list. Each verb splits its
 * work: check judges the words alone and returns an error text, empty when they are fine, while
 * run looks things up in the world and changes them. Both run callbacks index their arguments
 * without testing the count, so check has to pass first.
 */
#include "game/frontend/frontend_script_verbs.h"

#include "engine/core/world.h"
#include "engine/core/object.h"
#include "game/frontend/daily_rewards.h"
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
    engine::Object* o = world.Find(args[0]);
    if (!o) return "no object at " + args[0];
    auto* r = o->GetComponent<VideoReward>();
    if (!r) return args[0] + " carries no video reward";
    // One hidden parent is enough for a refusal, so the garage's video button is turned down while
    // the garage screen is closed.
    if (!o->activeInHierarchy()) return args[0] + " is not on screen: its reward cannot be earned now";
    r->reward.Invoke();
    return "";
  };
  verbs.push_back(std::move(reward));

  engine::ScriptVerb daily;
  daily.name = "dailyreward";
  daily.usage = "dailyreward resetPrize on|off";
  daily.check = [](const std::vector<std::string>& args) -> std::string {
    if (args.size() != 2 || args[0] != "resetPrize" || (args[1] != "on" && args[1] != "off"))
      return "expected 'dailyreward resetPrize on|off'";
    return "";
  };
  daily.run = [](engine::World& world, const std::vector<std::string>& args, std::ostream&) -> std::string {
    const bool on = args[1] == "on";
    auto* choice = world.service<DailyRewardChoice>();
    // Created on first use; with no timer in the world, this service alone holds the choice.
    if (!choice) choice = &world.Install<DailyRewardChoice>();
    choice->resetPrize = on;
    std::vector<DailyRewards*> timers;
    for (engine::Object* root : world.roots()) root->GetComponentsInChildren(timers, true);
    for (DailyRewards* t : timers) t->resetPrize = on;
    return "";
  };
  verbs.push_back(std::move(daily));
}

}  // namespace game
