/*
 * Checks where the per-user data directory and the settings file in it are placed, depending on
 * XDG_DATA_HOME and HOME. Each test overrides those variables through a scoped guard, then
 * compares the path that comes back. The environment belongs to the whole process, so the guards
 * must put the old values back before the next case.
 */
#include "engine/store/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable was not set, which is kept apart from set but empty.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/p", "/xdg/data/stuntbike"},
      {nullptr, "/home/p", "/home/p/.local/share/stuntbike"},
      {"", "/home/p", "/home/p/.local/share/stuntbike"},
      {"relative/data", "/home/p", "/home/p/.local/share/stuntbike"},  // relative XDG values are ignored
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(DataDir, SettingsFileIsInTheDataDir) {
  ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
  EXPECT_EQ(DefaultSettingsFile(), std::filesystem::path("/xdg/data/stuntbike/settings.db"));
}

TEST(DataDir, WithoutHomeUsesThePasswordDatabase) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::filesystem::path dir = DefaultDataDir();
  // The home directory depends on the account running the test, so only the path's form and last
  // part are checked.
  EXPECT_TRUE(dir.is_absolute()) << dir;
  EXPECT_EQ(dir.filename(), "stuntbike");
}

}  // namespace
}  // namespace engine
