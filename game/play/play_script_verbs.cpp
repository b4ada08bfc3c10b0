#include "game/play/play_script_verbs.h"

#include "game/play/reward_relay.h"

namespace game {

void AppendPlayScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  verbs.push_back({"reward", "reward fire",
                   [](const std::vector<std::string>& a) -> std::string {
                     if (a.size() != 1 || a[0] != "fire") return "expected 'reward fire'";
                     return "";
                   },
                   [](engine::World&, const std::vector<std::string>&, std::ostream& out) -> std::string {
                     RewardRelay* relay = RewardRelay::instance.get();
                     if (!relay) return "reward fire: no rewarded video in this scene";
                     std::string name = relay->boundName;
                     if (!relay->rewardEvent.empty() && !relay->VideoWaiting()) {
                       relay->Fire();  // clears it, pays nothing
                       out << "note: reward fire: no rewarded video waits for its payout (" << name
                           << " paid already, or no video came); nothing paid\n";
                       return "";
                     }
                     if (!relay->Fire()) return "reward fire: no reward action is bound (tap a watch-video button first)";
                     out << "reward paid: " << name << '\n';
                     return "";
                   }});
}

}  // namespace game
