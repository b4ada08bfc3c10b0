/*
 * Decodes a recorded ride, checks it against the game's content, plays it frame by frame in the
 * gameplay scene and compares the finish time with the recorded one. The runtime is built before
 * the level and vehicle are checked, because the content lists come from its world. Refusals are
 * written to err, the outcome of the ride to out.
 */
#include "app/replay_run.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/command_line.h"
#include "app/runtime.h"
#include "app/script_runner.h"
#include "game/content/content_library.h"
#include "game/play/game_manager.h"
#include "game/play/gameplay_scene.h"
#include "game/play/ride_replay.h"
#include "game/sound_library/sound_library.h"
#include "game/state/best_times.h"
#include "game/state/scene_ids.h"

namespace app {

int RunReplayHeadless(const CommandLine& cl, const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  game::ReplayDecode decoded = game::ReadReplayFile(file);
  if (!decoded.replay) {
    err << "replay refused: " << file.string() << ": " << decoded.error << '\n';
    return 2;
  }
  const game::Replay& r = *decoded.replay;
  RuntimeOptions options = cl.RuntimeOptionsFor(/*headless=*/true);
  // A stored seed of 0 keeps the option's own seed, as the runtime takes 0 to mean seeding from
  // the clock.
  options.seed = r.seed ? r.seed : options.seed;
  if (options.audio == AudioOutput::None) options.keepSoundSamples = false;
  Runtime rt(options);
  const auto& levels = game::content::GameContent(rt.world).levels;
  if (r.levelId >= levels.size()) {
    err << "replay refused: " << file.string() << ": level " << r.levelId + 1 << " does not exist (the game has "
        << levels.size() << ")\n";
    return 2;
  }
  if (r.vehicleId >= game::content::GameContent(rt.world).vehicles.size()) {
    err << "replay refused: " << file.string() << ": vehicle " << int{r.vehicleId} << " does not exist\n";
    return 2;
  }
  // Has to follow the range check on levelId, which is used as an index here.
  const std::uint32_t sum = game::LevelChecksum(levels[r.levelId].file);
  if (sum != r.contentChecksum) {
    err << "replay refused: " << file.string() << ": level " << r.levelId + 1
        << " changed since the ride was recorded (content checksum " << std::hex << sum << ", the replay's "
        << r.contentChecksum << std::dec << ")\n";
    return 1;
  }
  // The playback and the choice of level and vehicle are put in the world before the gameplay
  // scene is loaded.
  rt.world.Install<game::RidePlayback>(game::RidePlayback{r});
  game::ChooseLevelAndVehicle(rt.world, r.levelId, r.vehicleId);
  rt.world.LoadScene(game::kGameplayScene);
  ScriptRunner runner(rt, out);
  // The whole frame rate nearest the stored frame time (16667 us: 60 frames a second).
  runner.frameTime = 1.0 / std::max(1.0, std::round(1e6 / r.frameMicros));
  // The stored frame count plus 3600, a minute at 60 frames a second, so a ride that does not
  // finish still ends the loop.
  const long long limit = static_cast<long long>(r.frames) + 60LL * 60;
  game::GameManager* gm = nullptr;
  for (long long i = 0; i < limit; ++i) {
    runner.Frame();
    gm = game::GameManager::instance.get();
    if (gm && gm->gameOver) break;
  }
  const double recorded = r.durationMs / 1000.0;
  if (!gm || !gm->gameOver) {
    out << "replay: level " << r.levelId + 1 << " on vehicle " << int{r.vehicleId}
        << " did not reach the finish (recorded " << game::FormatRideTime(recorded) << ")\n";
    return 1;
  }
  const double t = gm->rideTime;
  out << "replay: level " << r.levelId + 1 << " on vehicle " << int{r.vehicleId} << " finished in "
      << game::FormatRideTime(t) << " (" << t << " s; recorded " << recorded << " s)\n";
  // Allows one frame plus half a millisecond, as the recorded time is kept in milliseconds: at
  // 16667 us the limit is about 0.0172 s.
  if (std::fabs(t - recorded) > r.frameMicros / 1e6 + 0.0005) {
    out << "replay does not reproduce the recorded time: " << game::FormatTimeDifference(t - recorded) << " s\n";
    return 1;
  }
  return 0;
}

}  // namespace app
