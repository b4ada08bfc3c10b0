#pragma once
// Game time and real time as the world sees them. Only the runner reads the wall
// clock; the world is handed each frame's real elapsed time.
#include <algorithm>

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

  // Advances the clock by one frame of realElapsed seconds; returns the number of
  // physics steps due in this frame.
  int Advance(GameClock& c, double realElapsed) const {
    double real = std::clamp(realElapsed, 0.0, maxFrameTime);
    c.realDeltaTime = real;
    c.realTime += real;
    c.deltaTime = real * std::max(0.0, c.timeScale);
    c.time += c.deltaTime;
    int steps = 0;
    while (c.fixedTime + steps * c.fixedDeltaTime + c.fixedDeltaTime <= c.time + 1e-9) ++steps;
    return steps;
  }
};

}  // namespace engine
