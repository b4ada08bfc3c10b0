#pragma once
// The game-state object that survives every scene change: the player's current level
// and vehicle, the number of levels, the name of the progress key, the first-run
// defaults and the single entry point for analytics events.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world_instance.h"

namespace game {

class GameStat : public engine::Component {
public:
  static engine::WorldInstance<GameStat> instance;  // one per world

  int levelId = 0;                    // 0-based level to play
  int vehicleId = 0;                  // index into the garage's vehicle list
  int totalLevels = 0;                // index of the last level
  std::string mode1Pref = "Mode1Pref";  // store key of the level progress

  // Reports an analytics event by name to both analytics services and to the log.
  void CustomEvent(std::string_view msg);

  void OnCreate() override;
};

}  // namespace game
