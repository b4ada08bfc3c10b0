#pragma once
// Scenario scripts: one command a line, replayed against a running game.
// The format is documented in docs/scripting.md.
#include <string>
#include <variant>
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

}  // namespace app
