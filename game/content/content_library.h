#pragma once
// The game's content: the shipped folder (content/ beside the sources or the program)
// and, with --content DIR, the player's own folder on top of it. Every .json file under
// a folder is read; its "kind" decides what it is. A refused file is reported with its
// errors and left out; the rest of the game runs on.
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "game/content/content_data.h"
#include "game/content/content_error.h"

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

// The set the game runs on: loaded once per run from the options set before the first
// scene (the command line's --content), shared by the scenes.
void SetContentOptions(const ContentOptions& options);
const ContentSet& GameContent();

}  // namespace game::content
