#pragma once
// Where the game keeps its files on desktop Linux (XDG base directories).
#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/stuntbike when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/stuntbike (HOME from the password database when unset); a relative
// "stuntbike" only when no home directory is known at all.
std::filesystem::path DefaultDataDir();

// The settings store file in DefaultDataDir(): "settings.db".
std::filesystem::path DefaultSettingsFile();

}  // namespace engine
