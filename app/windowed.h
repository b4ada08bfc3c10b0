#pragma once
// The windowed runner: an SDL2 window with the GL renderer, the real clock, real input.
#include "app/command_line.h"
#include "app/script.h"

namespace app {

class Runtime;
class ScriptRunner;

constexpr int kNoDisplay = 3;  // RunWindowed could not open a window

int RunWindowed(const CommandLine& cl, const ScriptParseResult* script);

}  // namespace app
