// The game's entry point: the windowed runner, or with --headless a run with no
// window, no GL and no sound device on a fake clock (1/60 s of real time per frame).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "app/benchmark.h"
#include "app/command_line.h"
#include "app/replay_run.h"
#include "app/runtime.h"
#include "app/script_runner.h"
#include "app/windowed.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/render/render_scene.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "game/content/ride_scene.h"
#include "game/sound_library/sound_library.h"

namespace {

// A run being recorded (OpenAL's wave writer) is paced on the sound the device has
// actually mixed, not on the wall clock alone: on a busy machine the mixer falls behind,
// and a run that ended by the wall clock would leave its last second unwritten. Each
// frame waits until the device has mixed up to it; the run ends once the device has
// mixed its last frame and a short tail.
class MixPacer {
public:
  explicit MixPacer(engine::AudioSystem* audio) : audio_(audio) {}
  void Frame(double seconds) {
    if (base_ < 0) base_ = Mixed();
    played_ += seconds;
    WaitUntil(played_);
  }
  void Finish() {
    WaitUntil(played_ + kTail);
    if (base_ >= 0) {
      char line[96];
      std::snprintf(line, sizeof line, "recording: %.2f s of the run mixed to the device", Mixed() - base_);
      engine::log::Info(line);
    }
  }

private:
  static constexpr double kTail = 0.3;
  double Mixed() const { return audio_ ? audio_->DeviceSeconds() : -1.0; }
  void WaitUntil(double seconds) const {
    if (base_ < 0) return;  // the device keeps no clock: the wall clock has to do
    // Bounded: a device that stops mixing must not hold the run for ever.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Mixed() - base_ < seconds && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  engine::AudioSystem* audio_;
  double base_ = -1.0, played_ = 0.0;
};

[[maybe_unused]] int RunHeadless(const app::CommandLine& cl, const app::ScriptParseResult* script, app::FrameTimer* timer) {
  // No render device given: the runtime draws nothing (and paints no interface pictures).
  app::RuntimeOptions options = cl.RuntimeOptionsFor(/*headless=*/true);
  // Without a sound device nothing plays a clip's samples: keep only their lengths.
  if (options.audio == app::AudioOutput::None) options.keepSoundSamples = false;
  app::Runtime rt(options);
  if (!cl.StartFirstScene(rt.world)) {
    std::cerr << app::NoSuchSceneMessage(cl.scene) << '\n';
    return 2;
  }
  app::ScriptRunner runner(rt, std::cout);
  // Pacing: the only place besides the windowed runner that reads the wall clock.
  auto next = std::chrono::steady_clock::now();
  MixPacer mixed(rt.audio);
  if (cl.realtime)
    runner.afterFrame = [&] {
      next += std::chrono::microseconds(static_cast<long long>(runner.frameTime * 1e6));
      std::this_thread::sleep_until(next);
      mixed.Frame(runner.frameTime);
    };
  if (timer) {
    runner.waitForSounds = false;
    runner.afterFrame = [timer, &rt] {
      timer->NoteFrame(rt.render->quality.step, rt.render->renderScale());
      timer->Mark();
    };
    timer->Begin();
  }
  if (script) {
    const int status = runner.Run(script->commands);
    if (cl.realtime) mixed.Finish();
    return status;
  }
  if (cl.rideLevel >= 0) {
    // The autopilot's ride, to its finish or the level's time limit.
    std::cout << "Headless ride: the autopilot rides level " << cl.rideLevel << ".\n";
    for (int i = 0; i < 60 * 600; ++i) {
      runner.Frame();
      auto* ride = rt.world.Find("LevelRide");
      auto* score = ride ? ride->GetComponent<game::content::LevelRide>() : nullptr;
      if (!score || score->done) {
        if (score) std::cout << score->report.Line() << '\n';
        runner.Dump();
        return score && score->report.finished ? 0 : 1;
      }
    }
  }
  if (cl.scene == 2) {
    // The gameplay scene: the autopilot plays the level once the countdown is over.
    auto& demo = game::content::StartAutopilotDemo(rt.world);
    engine::WeakRef<game::content::AutopilotDemo> keep = &demo;
    std::cout << "Headless demo: the autopilot plays the level.\n";
    runner.SetTrace(true);
    for (int i = 0; i < 60 * 300 && keep && !keep->done; ++i) runner.Frame();
    for (int i = 0; i < 60 * 6; ++i) runner.Frame();  // the finish sequence pays
    runner.SetTrace(false);
    if (keep) {
      keep->Settle();
      std::cout << keep->report.Line() << '\n';
    }
    runner.Dump();
    return keep && keep->report.finished ? 0 : 1;
  }
  // No script: a short demo run, then the state.
  std::cout << "Headless demo: running 10 s of game time.\n";
  runner.SetTrace(true);
  for (int i = 0; i < 600; ++i) runner.Frame();
  runner.SetTrace(false);
  runner.Dump();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto launch = std::chrono::steady_clock::now();
  app::CommandLine cl;
  if (std::string err = cl.Parse(argc, argv); !err.empty()) {
    std::cerr << err << '\n' << app::CommandLine::Usage();
    return 2;
  }
  if (cl.help) {
    std::cout << app::CommandLine::Usage();
    return 0;
  }
  if (!cl.replayPath.empty()) {
    if (!cl.headless) {
      std::cerr << "--replay plays headless only (add --headless); the window's replay viewer is not built yet\n";
      return 2;
    }
    return app::RunReplayHeadless(cl, cl.replayPath, std::cout, std::cerr);
  }
  if (!cl.validatePath.empty()) return game::content::Validate(cl.validatePath, std::cout) == 0 ? 0 : 1;
  if (cl.benchmark) {
    cl.scriptPath = app::BenchmarkRidePath();
    cl.scene = 2;
    if (cl.level < 0) cl.level = app::BusiestLevel(*cl.content);
    if (cl.vehicle < 0) cl.vehicle = 0;
    if (cl.seed == 0) cl.seed = 1;  // the same run every time
  }
  app::ScriptParseResult script;
  if (!cl.scriptPath.empty()) {
    std::string text, error;
    if (!app::ReadScriptFile(cl.scriptPath, text, error)) {
      std::cerr << error << '\n';
      return 2;
    }
    script = app::ParseScript(text);
    if (!script.ok()) {
      std::cerr << cl.scriptPath.string() << ": " << script.error << '\n';
      return 2;
    }
  }
  const app::ScriptParseResult* scriptPtr = cl.scriptPath.empty() ? nullptr : &script;
  app::FrameTimer timer;
  timer.launch = launch;
  app::FrameTimer* timerPtr = cl.benchmark ? &timer : nullptr;
  auto finish = [&](int rc) {
    if (!cl.benchmark || rc != 0) return rc;
    return app::ReportBenchmark(cl, timer, std::cout) ? 0 : 1;
  };
#ifdef __EMSCRIPTEN__
  // The browser build draws with WebGL 2 (OpenGL ES 3.0) in the page's canvas; the page
  // itself says so when the browser has no WebGL 2.
  cl.gles = true;
  cl.headless = false;
  int rc = app::RunWindowed(cl, scriptPtr, timerPtr);
  if (rc == app::kNoDisplay) std::cerr << "no WebGL 2 context: the game cannot draw in this browser\n";
  return finish(rc);
#else
  if (cl.headless) return finish(RunHeadless(cl, scriptPtr, timerPtr));
  int rc = app::RunWindowed(cl, scriptPtr, timerPtr);
  if (rc == app::kNoDisplay) {
    std::cout << (scriptPtr ? "No display found: running the script headless instead.\n"
                            : "No display found: running the headless demo instead.\n");
    cl.headless = true;
    timer = app::FrameTimer{};  // whatever the window timed is dropped: frames, parts, scales
    timer.launch = launch;
    return finish(RunHeadless(cl, scriptPtr, timerPtr));
  }
  return finish(rc);
#endif
}
