#pragma once
// The game's log: one line per message, to stderr and (once opened) to a log file.
// Listeners see every line as it is written (the scenario runner's trace uses this).
// Safe to call from any thread. Listeners run on the thread that writes the line, one
// line at a time, in the order the lines were written.
// The user's home folder is written "~" in every line. The file is kept under a size cap:
// when full it becomes "<file>.1" (replacing the one before) and a new file starts; no
// write takes a file past the cap. A line is one line: control bytes in a message are
// written as \xNN, and a message longer than kMaxLineBytes is cut, saying how much went.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);

constexpr std::size_t kMaxLineBytes = 8192;
constexpr std::size_t kMaxValueBytes = 160;
// A value from outside the program (a stored text, a server's answer, a file's bytes) as
// it should appear in a line: control bytes written \xNN, cut after `maxBytes` bytes
// with "... (N bytes)" giving its whole length.
std::string Value(std::string_view raw, std::size_t maxBytes = kMaxValueBytes);

// An info line for the log file only (diagnostics written every frame): not to stderr,
// the tail or the listeners, so it cannot flood the console or a script's trace; it
// counts against the file's cap like any line. Without an open file it goes nowhere.
void ToFile(std::string_view message);

// Also appends every later line to this file. Returns false (and logs why) on failure.
// With `earlierLines`, the lines written before any file was opened (the last 200: the
// command line and the content are read before the game knows its folder) go in first.
bool OpenFile(const std::filesystem::path& path, bool earlierLines = false);
// The open log file's path; empty when none is open.
std::filesystem::path FilePath();
void CloseFile();
// The log file's size cap (default 1 MiB).
constexpr std::uintmax_t kDefaultMaxFileBytes = 1 << 20;
void SetMaxFileBytes(std::uintmax_t bytes);

// Silences stderr (tests); the file, the tail and listeners still get every line.
void SetQuiet(bool quiet);

// The last lines written (at most 200), oldest first, without the level prefix.
std::vector<std::string> Tail(std::size_t count = 20);

using Listener = std::function<void(Level, std::string_view)>;
// Returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);

}  // namespace engine::log
