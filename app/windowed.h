#pragma once
// The windowed runner: an SDL2 window with the GL renderer, the real clock, real input.
#include "app/command_line.h"
#include "app/script.h"

namespace app {

class Runtime;
class ScriptRunner;
class FrameTimer;

constexpr int kNoDisplay = 3;  // RunWindowed could not open a window

// With a timer (the benchmark) every frame is timed up to the end of its buffer swap.
int RunWindowed(const CommandLine& cl, const ScriptParseResult* script, FrameTimer* timer = nullptr);

}  // namespace app
