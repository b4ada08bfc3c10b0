/*
 * Builds a path without creating it; an empty variable counts as unset, and the last resort lies
 * under the current directory.
 */
#include "engine/platform/data_dir.h"

#include <cstdlib>

namespace engine {

std::filesystem::path UserDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "stuntbike";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "stuntbike";
  return std::filesystem::current_path() / "stuntbike-data";
}

}  // namespace engine
