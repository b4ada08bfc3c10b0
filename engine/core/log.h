#pragma once
// The game's log: one line per message, to stderr and (once opened) to a log file.
// Listeners see every line as it is written (the scenario runner's trace uses this).
// Safe to call from any thread. Listeners run on the thread that writes the line, one
// line at a time, in the order the lines were written.
// The user's home folder is written "~" in every line. The file is kept under a size cap:
// when full it becomes "<file>.1" (replacing the one before) and a new file starts.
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

// An info line for the log file only (diagnostics written every frame): not to stderr,
// the tail or the listeners, so it cannot flood the console or a script's trace; it
// counts against the file's cap like any line. Without an open file it goes nowhere.
void ToFile(std::string_view message);

// Also appends every later line to this file. Returns false (and logs why) on failure.
bool OpenFile(const std::filesystem::path& path);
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
