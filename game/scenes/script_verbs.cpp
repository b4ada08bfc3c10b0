/*
 * Collects the script verbs of all the subsystems into one list. The list is built on the first
 * call, in the order of the append calls, and later calls return the same vector, so nothing can
 * be added afterwards.
 */
#include "game/scenes/script_verbs.h"

#include "game/frontend/frontend_script_verbs.h"
#include "game/vehicle/camera_script_verbs.h"
#include "game/vehicle/rider_script_verbs.h"
#include "game/play/play_script_verbs.h"
#include "game/content/content_script_verbs.h"
#include "game/ads/ads_script_verbs.h"

namespace game {

const std::vector<engine::ScriptVerb>& ScriptVerbs() {
  static const std::vector<engine::ScriptVerb> verbs = [] {
    std::vector<engine::ScriptVerb> v;
    // One line per subsystem that adds verbs.
    AppendRiderScriptVerbs(v);
    AppendCameraScriptVerbs(v);
    AppendPlayScriptVerbs(v);
    content::AppendContentScriptVerbs(v);
    AppendAdsScriptVerbs(v);
    AppendFrontendScriptVerbs(v);
    return v;
  }();
  return verbs;
}

}  // namespace game
