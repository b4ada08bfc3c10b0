#pragma once
// The game's content: the shipped folder (content/ beside the sources or the program)
// and, with --content DIR, the player's own folder on top of it. Every .json file under
// a folder is read; its "kind" decides what it is. A refused file is reported with its
// errors and left out; the rest of the game runs on.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "game/content/content_data.h"
#include "game/content/content_error.h"

namespace engine {
class World;
}

namespace game::content {

struct ContentSet {
  std::vector<LevelData> levels;  // accepted levels in play order
  std::array<std::optional<VehicleData>, 7> vehicles;  // by garage index
  std::optional<GameSettingsData> settings;
  std::vector<ErrorList> refused;  // each refused file with its errors

  int totalLevels() const { return static_cast<int>(levels.size()) - 1; }  // index of the last level
  bool complete() const;  // seven vehicles, settings and at least one level
};

struct ContentOptions {
  std::filesystem::path shipped;  // empty: ShippedContentDir()
  std::filesystem::path own;      // the player's folder, or empty
  bool ownLevelsOnly = false;     // the player's levels instead of the shipped ones
};

std::filesystem::path ShippedContentDir();

// Every .json file under `path` (or `path` itself), sorted by name.
std::vector<std::filesystem::path> ContentFiles(const std::filesystem::path& path);

ContentSet LoadContent(const ContentOptions& options);

// Checks every content file under `path`; prints each error, then one summary line.
// Returns the number of bad files (0: all good; a path with no content counts as bad).
int Validate(const std::filesystem::path& path, std::ostream& out);

// The content one world runs on, a service of that world: the runtime installs it with
// the command line's --content options (and the set the command line already loaded);
// a world without one gets the shipped content the first time it asks. Each world sees
// only its own.
class ContentLibrary {
public:
  explicit ContentLibrary(ContentOptions options = {}, std::shared_ptr<const ContentSet> loaded = nullptr);

  const ContentOptions& options() const { return options_; }
  // The set, loaded from the options on first use.
  const ContentSet& set();

  // The level and vehicle the next ride scene builds (indices into the set).
  int rideLevel = 0;
  int rideVehicle = 0;

private:
  ContentOptions options_;
  std::shared_ptr<const ContentSet> set_;
};

// The world's content library (installed with the shipped content when it has none).
ContentLibrary& ContentOf(engine::World& world);
// The set `world` runs on.
const ContentSet& GameContent(engine::World& world);

}  // namespace game::content
