/*
 * Builds the default paths by trying sources in order of preference, with an empty path meaning
 * "not found" at each step, so XDG_DATA_HOME=/data gives /data/stuntbike. Nothing here creates a
 * directory.
 */
#include "engine/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kAppDir = "stuntbike";

fs::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  fs::path p(value);
  // Relative values are invalid in XDG and would depend on the working directory.
  return p.is_absolute() ? p : fs::path();
}

fs::path HomeDir() {
  if (fs::path home = AbsoluteEnv("HOME"); !home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit; 16384 bytes serve then.
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A missing user entry also returns 0, with found left null. pw_dir points into buf, so it is
  // copied into a path on return.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && fs::path(found->pw_dir).is_absolute())
    return found->pw_dir;
  return {};
}

}  // namespace

fs::path DefaultDataDir() {
  if (fs::path xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / kAppDir;
  if (fs::path home = HomeDir(); !home.empty()) return home / ".local" / "share" / kAppDir;
  return kAppDir;
}

fs::path DefaultSettingsFile() { return DefaultDataDir() / "settings.db"; }

}  // namespace engine
