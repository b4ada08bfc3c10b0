#pragma once
// Replays a scenario script against a running game, one frame of 1/60 s of (fake) real
// time at a time, printing dumps and trace lines to `out`.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/script.h"

namespace engine {
class UiDriver;
class World;
}

namespace app {

class Runtime;

// Loads scene `index` now; false when there is no such scene (the world keeps the one it has).
bool LoadSceneChecked(engine::World& world, int index);
// The --scene option's refusal, naming the scenes there are.
std::string NoSuchSceneMessage(int index);

// Widget automation, filled in by the interface layer. Each returns an error text or "".
struct WidgetHooks {
  std::function<std::optional<std::string>(const std::string& path)> readText;
  std::function<std::string(const std::string& path)> tap;
  std::function<std::string(const std::string& path)> press;
  std::function<std::string(const std::string& path)> release;
  // frames 0: the whole drag in one frame; else the finger stays down that many frames.
  std::function<std::string(const std::string& path, float x0, float y0, float x1, float y1, int frames)> drag;
};

class ScriptRunner {
public:
  ScriptRunner(Runtime& runtime, std::ostream& out);
  ~ScriptRunner();

  WidgetHooks widgets;
  double frameTime = 1.0 / 60.0;  // real seconds per frame
  // Frames the run may take at most (fuzzing); negative: no limit. A run that reaches it
  // ends as if it were quit.
  long long maxFrames = -1;
  // Run waits for the sound clips (made in the background) before its first command, so a
  // script's trace is the same on every run; the benchmark does not.
  bool waitForSounds = true;
  // Called after every frame (the windowed runner draws and presents here).
  std::function<void()> afterFrame;

  // Runs every command; returns 0 on success, 2 when a command failed (message printed).
  int Run(const std::vector<ScriptCommand>& commands);
  // One frame, with trace and watches.
  void Frame();
  // Writes the state dump as one JSON document.
  void Dump();
  void SetTrace(bool on);
  // Ends the run after the current frame (the window was closed).
  void Stop() { quit_ = true; }

private:
  std::string Execute(const ScriptCommand& c);  // error text or ""
  void TraceLine(const std::string& kind, const std::string& text);
  void CheckWatches();
  // Log lines written by other threads (sound workers, ad stand-ins), traced on the
  // main thread after the frame they arrived in.
  void TraceOtherThreads();

  Runtime& rt_;
  std::ostream& out_;
  std::atomic<bool> trace_{false};
  const std::thread::id mainThread_ = std::this_thread::get_id();
  std::mutex otherLinesMutex_;
  std::vector<std::string> otherLines_;
  bool quit_ = false;
  long long framesRun_ = 0;
  int logListener_ = 0;
  int audioListener_ = 0;
  std::map<std::string, std::optional<std::string>> watches_;
  std::unique_ptr<engine::UiDriver> driver_;
};

}  // namespace app
