#pragma once
// Game time and real time as the world sees them. Only the runner reads the wall
// clock; the world is handed each frame's real elapsed time.
#include <algorithm>
#include <cmath>

namespace engine {

struct GameClock {
  double time = 0.0;           // game seconds since start (scaled)
  double realTime = 0.0;       // real seconds since start (unscaled)
  double deltaTime = 0.0;      // game seconds of the current frame
  double realDeltaTime = 0.0;  // real seconds of the current frame (after the stall cap)
  double timeScale = 1.0;      // 0 stops game time; 1 normal
  double fixedDeltaTime = 0.02;  // game seconds per physics step
  double fixedTime = 0.0;      // game time up to which physics has been stepped
  double sceneLoadTime = 0.0;  // game time at which the active scene was loaded
  long long frame = 0;         // frames run so far
  bool inPhysicsStep = false;  // true while physics-step hooks run

  double timeSinceSceneLoad() const { return time - sceneLoadTime; }
  // deltaTime as components should use it: the fixed step inside a physics step.
  double stepTime() const { return inPhysicsStep ? fixedDeltaTime : deltaTime; }
};

// Turns the real time a frame took into the frame's game time and its number of
// physics steps. A stall longer than maxFrameTime (a dragged window, an app back from
// the background) counts as maxFrameTime, so physics never has to catch up a minute.
class FrameStepper {
public:
  double maxFrameTime = 0.25;  // real seconds
  // Physics steps in one frame at most: at a high time scale the rest of the frame's game
  // time passes without physics rather than stalling the frame.
  int maxStepsPerFrame = 64;

  // Advances the clock by one frame of realElapsed seconds; returns the number of
  // physics steps due in this frame.
  int Advance(GameClock& c, double realElapsed) const {
    double real = std::isfinite(realElapsed) ? std::clamp(realElapsed, 0.0, maxFrameTime) : 0.0;
    c.realDeltaTime = real;
    c.realTime += real;
    c.deltaTime = real * std::max(0.0, c.timeScale);
    c.time += c.deltaTime;
    const double due = std::floor((c.time - c.fixedTime + 1e-9) / c.fixedDeltaTime);
    if (!(due > 0)) return 0;
    if (due > maxStepsPerFrame) {
      c.fixedTime = c.time - maxStepsPerFrame * c.fixedDeltaTime;  // the backlog is dropped
      return maxStepsPerFrame;
    }
    return static_cast<int>(due);
  }
};

}  // namespace engine
