#pragma once
// Ride recording and playback in the gameplay scene. The controller records the keys
// the ride reads as they change, frame by frame from the scene's first frame, and on a
// new best time writes them with the header to the data folder's replay of the level
// and vehicle. A world given a RidePlayback before the scene loads plays its events into
// the input rig instead (the keyboard is then the replay's alone).
#include <filesystem>
#include <optional>
#include <string>

#include "game/state/replay_file.h"

namespace engine {
class World;
}

namespace game {

// Where the best runs are kept: "<data folder>/replays". Absent in tests on a memory store.
struct ReplayFolder {
  std::filesystem::path dir;
};

struct RidePlayback {
  Replay replay;
};

// The data folder's replay file of a level and vehicle: "best-L<level>-V<vehicle>.sbr".
std::filesystem::path BestReplayPath(const std::filesystem::path& dir, int levelId, int vehicleId);
// Writes under a temporary name in the same folder and renames it over the old file, so
// a crash or kill never leaves half a file in its place. False (and no file) on failure.
bool WriteReplayFile(const std::filesystem::path& path, const Replay& replay);
// Reads and decodes; the error is one line ("cannot read ...", or the decoder's reason).
ReplayDecode ReadReplayFile(const std::filesystem::path& path);
// The content checksum of a level: CRC-32 of its file's bytes (0 when it has no file).
std::uint32_t LevelChecksum(const std::string& levelFile);

// The keys a ride reads (arrows, WASD, space, shifts, PageUp/PageDown, x): the ones recorded.
const std::vector<int>& RecordedKeys();

}  // namespace game
