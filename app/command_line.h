#pragma once
// The game's command line.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/runtime.h"

namespace app {

// The sound output of a run: headless, none (sources keep time) unless OpenAL is told
// where to play (ALSOFT_CONF, or ALSOFT_DRIVERS other than "null").
AudioOutput HeadlessAudio(bool headlessRun, const char* alsoftConf, const char* alsoftDrivers);

struct CommandLine {
  bool headless = false;
  bool help = false;
  bool realtime = false;  // headless: pace frames to the wall clock (recording sound)
  bool gles = false;      // --gles: an OpenGL ES 3.0 context instead of desktop GL 3.3
  std::filesystem::path scriptPath;
  std::filesystem::path dataDir;
  std::filesystem::path screenshot;
  std::filesystem::path replayPath;    // --replay: play a recorded ride
  std::filesystem::path validatePath;  // --validate: check content files and quit
  std::filesystem::path contentDir;    // --content: the player's own levels and vehicles
  bool contentOnly = false;
  int rideLevel = -1, rideVehicle = 0;  // --ride L[:V]: the ride scene with the autopilot            // --content-only: their levels instead of the shipped ones
  bool benchmark = false;               // --benchmark: time the recorded ride and report
  bool fixedScale = false;              // --fixed-scale: no dynamic resolution in the window
  std::filesystem::path benchmarkCsv;   // --benchmark-csv FILE: the figures also go here
  std::filesystem::path frameCsv;       // --frame-csv FILE: every frame's time, scale and parts
  bool frameSplit = false;              // --frame-split: time the parts with the GPU finished
  double targetFps = 60.0;              // --target-fps: the frame rate slow frames miss
  int frames = 0;  // with --screenshot: frames to run first
  int width = 1280, height = 720;
  int scene = 0;
  int level = -1;    // --level: 0-based level id for the gameplay scene (-1: the stored choice)
  int vehicle = -1;  // --vehicle: the garage's vehicle index (-1: the stored choice)
  std::uint64_t seed = 0;
  // The levels and vehicles on offer (the shipped ones and --content), loaded by Parse.
  std::shared_ptr<const game::content::ContentSet> content;

  // Returns an error text, or "" when every option was understood.
  std::string Parse(int argc, char** argv);
  RuntimeOptions RuntimeOptionsFor(bool headlessRun) const;
  game::content::ContentOptions ContentFolders() const;  // --content, --content-only
  // Asks for the first scene and hands --level and --vehicle to the gameplay scene (and
  // --ride to the ride scene); false when there is no such scene.
  bool StartFirstScene(engine::World& world) const;
  static const char* Usage();
};

}  // namespace app
