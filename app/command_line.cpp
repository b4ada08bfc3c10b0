/*
 * Reads the program's arguments into a CommandLine and turns the result into what the runners
 * need. Parse comes first: it fills the fields, checks combinations of options, loads the content
 * and checks the chosen level and vehicle against it. RuntimeOptionsFor then passes the settings
 * and that loaded content to a runtime, and StartFirstScene applies the scene, ride, level and
 * vehicle to the runtime's world. For a benchmark, main changes some of the fields between these
 * two stages.
 */
#include "app/command_line.h"

#include "game/content/content_library.h"
#include "game/content/ride_scene.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "app/script_runner.h"
#include "game/play/gameplay_scene.h"

namespace app {

namespace {
// Succeeds only if the whole text is one number: "12x", an empty text, a leading plus or space,
// and a value too large for long long all fail. The output may have been written even on failure
// ("12x" leaves 12), so callers test the result before using it.
bool ToInt(std::string_view s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

const char* CommandLine::Usage() {
  return "usage: stuntbike [options]\n"
         "  --headless           no window, no GL, no sound device; fake clock\n"
         "  --script FILE        replay a scenario script (docs/scripting.md)\n"
         "  --data-dir DIR       settings store and log folder (default: XDG data folder)\n"
         "  --scene N            first scene: 0 consent, 1 menu, 2 gameplay, 10 test track\n"
         "  --track              the vehicle test track (same as --scene 10)\n"
         "  --level N            the level to play (0-based level id)\n"
         "  --vehicle N          the vehicle to ride (the garage's index)\n"
         "  --seed N             fix the random sequence\n"
         "  --realtime           headless: run frames at wall-clock pace (to record sound)\n"
         "  --gles               draw on an OpenGL ES 3.0 context (the phones' API)\n"
         "  --screenshot FILE    render, save a PNG and quit (with --frames N)\n"
         "  --frames N           frames to run before the screenshot (default 60); with\n"
         "                       --benchmark, time only the ride's first N frames (a quick look)\n"
         "  --size WxH           window size (default 1280x720)\n"
         "  --content DIR        add the levels and vehicles in DIR (docs/content-format.md)\n"
         "  --content-only DIR   play the levels in DIR instead of the shipped ones\n"
         "  --ride L[:V]         ride level L (0-based) on vehicle V with the autopilot (scene 11)\n"
         "  --benchmark          time the recorded ride on the busiest level (or --level N) and\n"
         "                       print the frame figures as a line and as CSV\n"
         "  --benchmark-csv FILE write the benchmark's CSV to FILE too (compare: tools/bench_compare.py)\n"
         "  --frame-csv FILE     with --benchmark: every frame's time, render scale and parts\n"
         "                       (update, 3D view, upscale, interface, swap) as CSV in FILE\n"
         "  --frame-split        with --frame-csv: finish the GPU's work after each part so the\n"
         "                       parts are honest, and count draw calls, triangles and the\n"
         "                       fragments shaded per pass (a diagnostic: it slows the frames)\n"
         "  --target-fps N       the benchmark's target frame rate (default 60); the window's\n"
         "                       dynamic resolution holds it too\n"
         "  --fixed-scale        draw the 3D view at the quality step's own scale (no dynamic\n"
         "                       resolution)\n"
         "  --replay FILE        play a recorded ride (headless: print its finish time, exit 1 if\n"
         "                       it no longer reproduces the recorded time within a frame)\n"
         "  --validate PATH      check a content file or folder, print each error, exit 1 if one is bad\n"
         "  --help               this text\n";
}

// Works from left to right and stops at the first error, leaving the fields set so far as they
// are. Where two options set the same field, the later one wins, as with --track and --scene.
// --help only sets a flag, so the later checks and the content load still run.
std::string CommandLine::Parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the next argument as the option's value and moves i on, so the loop does not read it
    // again as an option. It accepts whatever text is there, even one starting with dashes. A null
    // result means the arguments ran out and must be tested before a path or string_view is made
    // from it.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    long long n = 0;
    if (a == "--headless") headless = true;
    else if (a == "--help" || a == "-h") help = true;
    else if (a == "--track") scene = 10;
    else if (a == "--realtime") realtime = true;
    else if (a == "--gles") gles = true;
    else if (a == "--benchmark") benchmark = true;
    else if (a == "--fixed-scale") fixedScale = true;
    else if (a == "--frame-split") frameSplit = true;
    else if (a == "--benchmark-csv") {
      const char* v = value(argv[i]);
      if (!v) return "--benchmark-csv needs a file";
      benchmarkCsv = v;
      // Asking for a benchmark file is enough to start a benchmark; --frame-csv does the same.
      benchmark = true;
    } else if (a == "--frame-csv") {
      const char* v = value(argv[i]);
      if (!v) return "--frame-csv needs a file";
      frameCsv = v;
      benchmark = true;
    } else if (a == "--target-fps") {
      const char* v = value(argv[i]);
      long long fps = 0;
      // The null test has to come first, since ToInt would build a string_view from v. The lower
      // bound of 1 also keeps the benchmark's division by the target rate valid.
      if (!v || !ToInt(v, fps) || fps < 1 || fps > 1000)
        return "--target-fps wants a frame rate from 1 to 1000, got '" + std::string(v ? v : "") + "'";
      targetFps = static_cast<double>(fps);
    }
    else if (a == "--validate" || a == "--content" || a == "--content-only") {
      const char* v = value(argv[i]);
      if (!v) return std::string(a) + " needs a path";
      // --content and --content-only share one folder field, so the last folder given is used,
      // while contentOnly stays set once any --content-only was seen.
      if (a == "--validate") validatePath = v;
      else contentDir = v;
      if (a == "--content-only") contentOnly = true;
    } else if (a == "--ride") {
      const char* v = value(argv[i]);
      std::string_view sv = v ? v : "";
      const auto colon = sv.find(':');
      long long rl = 0, rv = 0;
      // Without a colon, substr(0, npos) is the whole text and the vehicle stays 0. So "3" is
      // level 3 on vehicle 0, "3:2" is level 3 on vehicle 2, and "3:" is refused because its
      // vehicle part is empty.
      if (!v || !ToInt(sv.substr(0, colon), rl) || rl < 0 ||
          (colon != std::string_view::npos && (!ToInt(sv.substr(colon + 1), rv) || rv < 0 || rv > 6)))
        return "--ride wants LEVEL or LEVEL:VEHICLE (vehicle 0 to 6), got '" + std::string(sv) + "'";
      rideLevel = static_cast<int>(rl);
      rideVehicle = static_cast<int>(rv);
      scene = 11;
    } else if (a == "--script" || a == "--replay" || a == "--data-dir" || a == "--screenshot" || a == "--scene" || a == "--seed" ||
             a == "--frames" || a == "--size" || a == "--level" || a == "--vehicle") {
      const char* v = value(argv[i]);
      if (!v) return std::string(a) + " needs a value";
      std::string_view sv = v;
      if (a == "--script") scriptPath = v;
      else if (a == "--replay") replayPath = v;
      else if (a == "--data-dir") dataDir = v;
      else if (a == "--screenshot") screenshot = v;
      else if (a == "--size") {
        auto x = sv.find('x');
        long long w = 0, h = 0;
        // The missing x is tested first, as the two substr calls depend on its position.
        // "1280x720" splits at index 4; both sides must lie from 64 to 8192.
        if (x == std::string_view::npos || !ToInt(sv.substr(0, x), w) || !ToInt(sv.substr(x + 1), h) || w < 64 ||
            h < 64 || w > 8192 || h > 8192)
          return "--size wants WIDTHxHEIGHT, e.g. 1280x720, got '" + std::string(sv) + "'";
        width = static_cast<int>(w);
        height = static_cast<int>(h);
      } else {
        // Refusing negatives keeps -1 free to mean that no level or vehicle was given.
        if (!ToInt(sv, n) || n < 0) return std::string(a) + " wants a whole number, got '" + std::string(sv) + "'";
        if (a == "--scene") scene = static_cast<int>(n);
        else if (a == "--seed") seed = static_cast<std::uint64_t>(n);
        else if (a == "--level") level = static_cast<int>(std::min<long long>(n, 1 << 20));
        else if (a == "--vehicle") vehicle = static_cast<int>(std::min<long long>(n, 1 << 20));
        else frames = static_cast<int>(n);
      }
    } else {
      return "unknown option '" + std::string(a) + "'";
    }
  }
  // Zero stands for no count given, so an explicit --frames 0 with a screenshot also becomes 60.
  if (!screenshot.empty() && frames == 0) frames = 60;
  // Checks between options wait until all arguments are read, so their order does not matter.
  if (frameSplit && frameCsv.empty()) return "--frame-split times the parts of --frame-csv: give --frame-csv FILE";
  // main puts its own script path and scene into these fields for a benchmark, so a user's choice
  // would be lost without this refusal.
  if (benchmark && (!scriptPath.empty() || rideLevel >= 0 || !screenshot.empty()))
    return "--benchmark plays its own recorded ride: leave out --script, --ride and --screenshot";
  // The levels and vehicles on offer include the player's own folder.
  content = std::make_shared<const game::content::ContentSet>(game::content::LoadContent(ContentFolders()));
  // An unset level is -1 and passes. The counts come from the content just loaded, so levels from
  // the player's folder are accepted; the highest valid id is the count less one.
  if (level >= game::GameplayLevelCount(*content))
    return "--level " + std::to_string(level) + ": there are levels 0 to " +
           std::to_string(game::GameplayLevelCount(*content) - 1);
  if (vehicle >= game::GameplayVehicleCount(*content))
    return "--vehicle " + std::to_string(vehicle) + ": there are vehicles 0 to " +
           std::to_string(game::GameplayVehicleCount(*content) - 1);
  return "";
}

// The environment values come in as arguments, and null means not set. A windowed run gets the
// device whatever they say. A headless run with drivers "null" and no configuration gets None, but
// a configuration alone is enough for Device.
AudioOutput HeadlessAudio(bool headlessRun, const char* alsoftConf, const char* alsoftDrivers) {
  if (!headlessRun) return AudioOutput::Device;
  // Nobody hears a headless run: no mixing, only every source's clock, state and
  // position (the game reads whether a source plays; one-shots end on time). Told
  // where to play (a wave file to record into, a named driver), it plays there.
  const bool toDevice = alsoftConf != nullptr || (alsoftDrivers != nullptr && std::string_view(alsoftDrivers) != "null");
  // The pointer is tested before a string_view is made from it, and the view compares the text
  // rather than the addresses.
  return toDevice ? AudioOutput::Device : AudioOutput::None;
}

// Call it after a successful Parse, because content is null until then. The audio choice follows
// the argument, not the headless field.
RuntimeOptions CommandLine::RuntimeOptionsFor(bool headlessRun) const {
  RuntimeOptions o;
  o.dataDir = dataDir;
  o.seed = seed;
  o.audio = HeadlessAudio(headlessRun, std::getenv("ALSOFT_CONF"), std::getenv("ALSOFT_DRIVERS"));
  o.content = ContentFolders();
  // Shares ownership of the set Parse loaded, so the runtime gets the same levels and vehicles the
  // choices were checked against.
  o.loadedContent = content;
  return o;
}

// The values are matched by position, so they depend on the member order of ContentOptions. Parse
// and RuntimeOptionsFor both use this, which keeps the loaded set and the runtime's folders in
// agreement.
game::content::ContentOptions CommandLine::ContentFolders() const { return {{}, contentDir, contentOnly}; }

// The ride choice is stored before its scene is requested. If there is no such scene, the level
// and vehicle are not applied and the caller has to stop; the headless runner then exits with 2.
bool CommandLine::StartFirstScene(engine::World& world) const {
  if (rideLevel >= 0) game::content::SetRideChoice(world, rideLevel, rideVehicle);
  if (!LoadSceneChecked(world, scene)) return false;
  game::ChooseLevelAndVehicle(world, level, vehicle);
  return true;
}

}  // namespace app
