#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/stderr_to_log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so a missing log shows up as a failed
// comparison.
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
    // mkdtemp overwrites the X's in place, which is why the template is a writable string.
    dir = mkdtemp(tmpl.data());
    log::SetQuiet(true);
  }
  void TearDown() override {
    // Closed before the folder under it is deleted.
    log::CloseFile();
    log::SetMaxFileBytes(log::kDefaultMaxFileBytes);
    log::SetQuiet(false);
    fs::remove_all(dir);
  }
  fs::path dir;
};

// A library's complaints on stderr (C stdio and raw writes alike) reach the log file
// only, each line after the prefix; the console sees none of them, and what is written
// after the scope reaches it again.
TEST_F(LogFile, LibraryChatterOnStderrGoesToTheFileOnly) {
  ASSERT_TRUE(log::OpenFile(dir / "game.log"));
  // Stands in for the console: stderr goes to a file the test reads.
  const fs::path console = dir / "console.txt";
  std::fflush(stderr);
  const int real = ::dup(STDERR_FILENO);
  std::FILE* shown = std::fopen(console.c_str(), "w");
  ASSERT_NE(shown, nullptr);
  ::dup2(::fileno(shown), STDERR_FILENO);
  {
    log::StderrToLogFile quiet("sound library: ");
    std::fprintf(stderr, "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n");
    const char raw[] = "AL lib: (EE) Could not open playback device 'default'\r\n\nno newline at the end";
    ASSERT_EQ(::write(STDERR_FILENO, raw, sizeof raw - 1), static_cast<ssize_t>(sizeof raw - 1));
  }
  std::fprintf(stderr, "after\n");
  std::fflush(stderr);
  ::dup2(real, STDERR_FILENO);
  ::close(real);
  std::fclose(shown);
  log::CloseFile();
  EXPECT_EQ(ReadAll(console), "after\n");
  EXPECT_EQ(ReadAll(dir / "game.log"),
            "sound library: ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
            "sound library: AL lib: (EE) Could not open playback device 'default'\n"
            "sound library: no newline at the end\n");
}

TEST_F(LogFile, StaysUnderItsCapByRotating) {
  log::SetMaxFileBytes(1000);
  const fs::path file = dir / "stuntbike.log";
  ASSERT_TRUE(log::OpenFile(file));
  // Each line takes 34 to 36 bytes with its newline, about 7 KB in all, so the 1000-byte cap is
  // crossed several times.
  for (int i = 0; i < 200; ++i) log::Info("line " + std::to_string(i) + " of a long run ............");
  EXPECT_LE(fs::file_size(file), 1000u);
  EXPECT_LE(fs::file_size(dir / "stuntbike.log.1"), 1000u);
  EXPECT_NE(ReadAll(file).find("line 199 "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "stuntbike.log.2"));
  // A file left full by an earlier run is rotated when it is opened.
  log::CloseFile();
  // 2001 bytes with the newline, already over the cap before anything is logged.
  std::ofstream(file, std::ios::trunc) << std::string(2000, 'x') << '\n';
  ASSERT_TRUE(log::OpenFile(file));
  log::Info("next run");
  EXPECT_EQ(ReadAll(file), "next run\n");
  EXPECT_EQ(ReadAll(dir / "stuntbike.log.1").size(), 2001u);
}

TEST_F(LogFile, EveryWriteKeepsTheCapAndOneMessageIsOneLine) {
  // A value from outside may be huge or carry line breaks; neither may outgrow the file's
  // cap or start a line of its own.
  struct Case {
    std::uintmax_t cap;
    std::string message;
  };
  const Case cases[] = {
      {1 << 20, std::string(3 << 20, 'x')},           // a 3 MB stored value
      {1 << 20, "answer 'ok\nerror: forged'\r\x1b[2J"},  // line breaks and a terminal escape
      {64, std::string(500, 'y')},                      // a cap smaller than one line
  };
  for (const Case& c : cases) {
    const fs::path file = dir / "capped.log";
    fs::remove(file);
    fs::remove(dir / "capped.log.1");
    log::SetMaxFileBytes(c.cap);
    ASSERT_TRUE(log::OpenFile(file));
    for (int i = 0; i < 3; ++i) log::Info(c.message);
    log::CloseFile();
    for (const fs::path& f : {file, fs::path(dir / "capped.log.1")}) {
      if (!fs::exists(f)) continue;
      EXPECT_LE(fs::file_size(f), c.cap) << c.message.substr(0, 20);
      const std::string text = ReadAll(f);
      int lines = 0;
      for (char ch : text) {
        lines += ch == '\n';
        EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
      }
      EXPECT_GE(lines, 1);
    }
  }
  EXPECT_EQ(log::Value("a\nb\x01"), "a\\x0ab\\x01");
  EXPECT_EQ(log::Value(std::string(500, 'z'), 10), std::string(10, 'z') + "... (500 bytes)");
  EXPECT_EQ(log::Tail(1).back().size() <= log::kMaxLineBytes, true);
}

TEST_F(LogFile, HomeFolderIsWrittenAsTilde) {
  const char* old = std::getenv("HOME");
  // Copied, because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("HOME", "/home/ann", 1);
  ASSERT_TRUE(log::OpenFile(dir / "stuntbike.log"));
  // Three cases: the home folder followed by a slash, a longer name that merely begins with it,
  // and the home folder ending the line.
  log::Warning("settings store /home/ann/.local/share/stuntbike/settings.db moved; /home/anna stays; /home/ann");
  log::CloseFile();
  if (old) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
  EXPECT_EQ(ReadAll(dir / "stuntbike.log"),
            "warning: settings store ~/.local/share/stuntbike/settings.db moved; /home/anna stays; ~\n");
  EXPECT_EQ(log::Tail(1).front(), "settings store ~/.local/share/stuntbike/settings.db moved; /home/anna stays; ~");
}

// Worker threads log (sound cache faults) while the main thread does: every line
// reaches the file, the tail and each listener whole, one at a time.
TEST_F(LogFile, LinesFromManyThreadsArriveWholeAndInOnePiece) {
  const fs::path file = dir / "stuntbike.log";
  ASSERT_TRUE(log::OpenFile(file));
  std::vector<std::string> heard;  // the listener is never called twice at once
  const int id = log::AddListener([&](log::Level, std::string_view line) { heard.emplace_back(line); });
  constexpr int kThreads = 6, kLines = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) log::Warning("writer " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (int i = 0; i < 50; ++i) (void)log::Tail(5);  // reading meanwhile
  for (auto& w : writers) w.join();
  // The listener holds a reference to heard, so it goes before that vector does.
  log::RemoveListener(id);
  log::CloseFile();

  ASSERT_EQ(heard.size(), static_cast<std::size_t>(kThreads * kLines));
  std::istringstream lines(ReadAll(file));
  std::vector<int> next(kThreads, 0);  // each writer's lines in its own order
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "warning: writer %d line %d", &t, &i), 2) << "torn line: " << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(i, next[static_cast<std::size_t>(t)]++) << line;
  }
  // All 1200 lines must be in this one file, so the test also relies on the default cap not being
  // reached.
  EXPECT_EQ(count, kThreads * kLines);
  EXPECT_EQ(log::Tail(1000).size(), 200u) << "the tail keeps its cap";
}

}  // namespace
}  // namespace engine
