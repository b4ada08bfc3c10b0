/*
 * Adds two scenario commands to the list, each as a pair of functions: one checks the arguments,
 * the other runs the command. Both return an empty string when all is well and an error text
 * otherwise, while results and notes go to the output stream. The reward command acts through the
 * scene's RewardRelay, and the summary command prints the line that RunSummary puts together from
 * the game manager, game state, clock, settings store and log path.
 */
#include "game/play/play_script_verbs.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/play/game_manager.h"
#include "game/play/reward_relay.h"
#include "game/state/game_stat.h"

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
                     // Copied before Fire, which clears boundName whenever an action was bound;
                     // the messages below still need the name.
                     std::string name = relay->boundName;
                     // A bound action with no show waiting is reported as a note, not an error, so
                     // the script's step still succeeds.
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
  verbs.push_back({"summary", "summary",
                   [](const std::vector<std::string>& a) -> std::string {
                     return a.empty() ? "" : "expected 'summary' alone";
                   },
                   [](engine::World& world, const std::vector<std::string>&, std::ostream& out) -> std::string {
                     out << RunSummary(world) << '\n';
                     return "";
                   }});
}

std::string RunSummary(engine::World& world) {
  auto shown = [](const engine::WeakRef<engine::Object>& o) { return o && o->activeInHierarchy(); };
  std::string where = "in the menu";
  if (GameManager* gm = GameManager::instance.in(world)) {
    // levelId counts from 0, so levelId 0 prints as "level 1"; with no GameStat the line says
    // level 1 too.
    const int level = (GameStat::instance.in(world) ? GameStat::instance.in(world)->levelId : 0) + 1;
    // The order decides when several panels are active: complete wins over failed, and failed over
    // the revive offer.
    const char* state = shown(gm->ui.levelComplete) ? "complete"
                        : shown(gm->ui.levelFail)   ? "failed"
                        : shown(gm->ui.revivePanel) ? "waiting on the revive offer"
                                                    : "under way";
    char line[160];
    std::snprintf(line, sizeof line, "level %d %s after %.1f s in the level", level, state,
                  world.clock().timeSinceSceneLoad());
    where = line;
  }
  auto* store = world.service<engine::SettingsStore>();
  const std::string log = engine::log::FilePath().string();
  return "summary: " + where + ", " + std::to_string(store ? store->GetInt("TotalCoins") : 0) + " coins; log: " +
         (log.empty() ? std::string("none (no data folder)") : log);
}

}  // namespace game
