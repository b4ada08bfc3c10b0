/*
 * Adds two commands to a caller's verb list, each made of a name, a usage text, an argument check
 * and an action. Check and action both answer with a string: empty means success, anything else is
 * the complaint. Normal output goes to the stream instead. The actions keep no state of their own
 * and look up what they need in the world on each run.
 */
#include "game/content/content_script_verbs.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "game/content/level_builder.h"
#include "game/vehicle/bike_control.h"

namespace game::content {

// Entries already in the list stay; a second call on the same list would append both verbs again.
void AppendContentScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  verbs.push_back({"autopilot", "autopilot on|off",
                   [](const std::vector<std::string>& args) -> std::string {
                     if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return "wants on or off";
                     return "";
                   },
                   [](engine::World& world, const std::vector<std::string>& args, std::ostream& out) -> std::string {
                     // args[0] is read below without a size test, so the argument check must have
                     // passed first.
                     BikeControl* bike = world.FindComponent<BikeControl>();
                     if (bike == nullptr) return "no vehicle in the scene";
                     auto* pilot = bike->object().GetComponent<Autopilot>();
                     if (args[0] == "off") {
                       if (pilot) pilot->SetEnabled(false);
                       // Clears the inputs after the pilot is disabled, so its last throttle or
                       // steering values do not linger on the vehicle.
                       bike->accelFwd = bike->accelBack = bike->steerAmount = 0.0f;
                       bike->shift = false;
                       out << "autopilot off\n";
                       return "";
                     }
                     // A pilot already on the vehicle is reused with its waypoints and plan
                     // untouched, so no level is looked up and no second component is added.
                     if (pilot) {
                       pilot->Resync();
                       pilot->SetEnabled(true);
                       out << "autopilot on\n";
                       return "";
                     }
                     LevelContent* level = world.FindComponent<LevelContent>();
                     if (level == nullptr) return "no level of the content in the scene";
                     auto& added = bike->object().AddComponent<Autopilot>();
                     added.waypoints = level->Waypoints();
                     added.plan = level->data.autopilot;
                     // Comes after waypoints and plan are assigned, so that it runs with the new
                     // course in place.
                     added.Resync();
                     out << "autopilot on: " << added.waypoints.size() << " waypoints of " << level->data.name << "\n";
                     return "";
                   }});
  verbs.push_back({"content", "content",
                   [](const std::vector<std::string>& args) -> std::string {
                     return args.empty() ? "" : "takes no arguments";
                   },
                   [](engine::World& world, const std::vector<std::string>&, std::ostream& out) -> std::string {
                     const ContentSet& set = GameContent(world);
                     out << "levels " << set.levels.size() << " (totalLevels " << set.totalLevels() << ")\n";
                     for (std::size_t i = 0; i < set.levels.size(); ++i)
                       out << "  " << i << " " << set.levels[i].name << "\n";
                     // An empty place prints as "(none)", so the numbers shown still match the
                     // indices in the vehicle list.
                     for (std::size_t i = 0; i < set.vehicles.size(); ++i)
                       out << "  vehicle " << i << " " << (set.vehicles[i] ? set.vehicles[i]->name : "(none)") << "\n";
                     for (const ErrorList& e : set.refused) out << "refused: " << e.Text();
                     return "";
                   }});
}

}  // namespace game::content
