#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFile : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "log_test.XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    log::SetQuiet(true);
  }
  void TearDown() override {
    log::CloseFile();
    log::SetMaxFileBytes(log::kDefaultMaxFileBytes);
    log::SetQuiet(false);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(LogFile, StaysUnderItsCapByRotating) {
  log::SetMaxFileBytes(1000);
  const fs::path file = dir / "stuntbike.log";
  ASSERT_TRUE(log::OpenFile(file));
  for (int i = 0; i < 200; ++i) log::Info("line " + std::to_string(i) + " of a long run ............");
  EXPECT_LE(fs::file_size(file), 1000u);
  EXPECT_LE(fs::file_size(dir / "stuntbike.log.1"), 1000u);
  EXPECT_NE(ReadAll(file).find("line 199 "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "stuntbike.log.2"));
  // A file left full by an earlier run is rotated when it is opened.
  log::CloseFile();
  std::ofstream(file, std::ios::trunc) << std::string(2000, 'x') << '\n';
  ASSERT_TRUE(log::OpenFile(file));
  log::Info("next run");
  EXPECT_EQ(ReadAll(file), "next run\n");
  EXPECT_EQ(ReadAll(dir / "stuntbike.log.1").size(), 2001u);
}

TEST_F(LogFile, HomeFolderIsWrittenAsTilde) {
  const char* old = std::getenv("HOME");
  const std::string saved = old ? old : "";
  setenv("HOME", "/home/ann", 1);
  ASSERT_TRUE(log::OpenFile(dir / "stuntbike.log"));
  log::Warning("settings store /home/ann/.local/share/stuntbike/settings.db moved; /home/anna stays; /home/ann");
  log::CloseFile();
  if (old) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
  EXPECT_EQ(ReadAll(dir / "stuntbike.log"),
            "warning: settings store ~/.local/share/stuntbike/settings.db moved; /home/anna stays; ~\n");
  EXPECT_EQ(log::Tail(1).front(), "settings store ~/.local/share/stuntbike/settings.db moved; /home/anna stays; ~");
}

}  // namespace
}  // namespace engine
