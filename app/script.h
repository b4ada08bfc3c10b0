#pragma once
// Scenario scripts: one command a line, replayed against a running game.
// The format is documented in docs/scripting.md.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
  int line = 0;                   // 1-based line in the file
  std::string verb;               // "wait", "key", "store", "clock", "dump", "trace", "watch", ...
  std::vector<std::string> args;  // words after the verb (a text value keeps its spaces)
};

struct ScriptParseResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." when a line cannot be read; empty on success
  bool ok() const { return error.empty(); }
};

// Reads and checks every line up front, so a typo stops the run before it starts.
ScriptParseResult ParseScript(const std::string& text);

// Reads a script file into `text`; false with `error` set when it is missing, not a plain
// file (a directory, say) or cannot be read.
bool ReadScriptFile(const std::filesystem::path& path, std::string& text, std::string& error);

// The numbers of the runner's own commands, each in the range the command can take. The
// reader checks a line with these and the runner reads the same words with them again.
namespace script_numbers {
constexpr double kMaxWaitSeconds = 3600;
constexpr long long kMaxWaitFrames = 1000000;
constexpr long long kMaxKeyCode = 511;
constexpr double kMaxClockSeconds = 1e10;  // about 300 years either way
constexpr double kMaxDragFraction = 10;    // a drag may start or end outside the widget
constexpr long long kMaxDragFrames = 100000;  // a held drag: frames the finger stays down
constexpr long long kMaxScene = 9999;
constexpr double kMaxTimeScale = 100;

std::optional<double> WaitSeconds(std::string_view word);
std::optional<int> WaitFrames(std::string_view word);
std::optional<int> KeyCode(std::string_view word);
std::optional<int> StoreInt(std::string_view word);
std::optional<float> StoreFloat(std::string_view word);
std::optional<double> ClockSeconds(std::string_view word);
std::optional<float> DragFraction(std::string_view word);
std::optional<int> DragFrames(std::string_view word);
std::optional<int> SceneIndex(std::string_view word);
std::optional<double> TimeScale(std::string_view word);
}  // namespace script_numbers

}  // namespace app
