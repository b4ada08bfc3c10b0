#pragma once
// Where the game keeps its files: $XDG_DATA_HOME/stuntbike, else ~/.local/share/stuntbike.
#include <filesystem>

namespace engine {
std::filesystem::path UserDataDir();
}
