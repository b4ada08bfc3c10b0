#pragma once
// Libraries the game stands on (the sound system's, say) write their complaints straight
// to stderr, lines a player has no use for. While a StderrToLogFile lives, stderr (the
// file descriptor, so C and C++ writers alike) goes to a temporary file; when it ends,
// stderr is put back and every line caught goes to the log file only, after `prefix`.
// Meant for short calls into such a library on the main thread: a line the game logs
// from another thread meanwhile reaches the log file but not the console.
#include <cstdio>
#include <string>

namespace engine::log {

class StderrToLogFile {
public:
  explicit StderrToLogFile(std::string prefix);
  ~StderrToLogFile();
  StderrToLogFile(const StderrToLogFile&) = delete;
  StderrToLogFile& operator=(const StderrToLogFile&) = delete;

private:
  std::string prefix_;
  std::FILE* capture_ = nullptr;
  int saved_ = -1;  // the real stderr while it is redirected
};

}  // namespace engine::log
