/*
 * Saves replays to disk, reads them back, and computes the checksum of a level file. EncodeReplay
 * and DecodeReplay own the byte format, so the code here deals only with the file around it.
 * Failures come back as false, an error line or a checksum of 0.
 */
#include "game/play/ride_replay.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/input/key_codes.h"

namespace game {

namespace fs = std::filesystem;

fs::path BestReplayPath(const fs::path& dir, int levelId, int vehicleId) {
  return dir / ("best-L" + std::to_string(levelId) + "-V" + std::to_string(vehicleId) + ".sbr");
}

bool WriteReplayFile(const fs::path& path, const Replay& replay) {
  std::error_code ec;
  // An error here is not checked: without the folder, opening the temporary file below fails and
  // the result is false.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".writing";
  const std::string bytes = EncodeReplay(replay);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because buffered bytes may reach the disk only now and a full disk
    // would show up here.
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (!ec) return true;
  std::error_code ignored;
  fs::remove(tmp, ignored);
  return false;
}

ReplayDecode ReadReplayFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {std::nullopt, "cannot read " + path.string() + ": not a file"};
  const auto size = fs::file_size(path, ec);
  // The limit is 16,777,216 bytes (16 MiB), and a file of exactly that size is still read.
  if (ec || size > (1u << 24)) return {std::nullopt, "cannot read " + path.string() + ": too large for a replay"};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) return {std::nullopt, "cannot read " + path.string()};
  return DecodeReplay(s.str());
}

std::uint32_t LevelChecksum(const std::string& levelFile) {
  if (levelFile.empty()) return 0;
  std::ifstream in(levelFile, std::ios::binary);
  if (!in) return 0;
  std::ostringstream s;
  s << in.rdbuf();
  return ReplayChecksum(s.str());
}

const std::vector<int>& RecordedKeys() {
  namespace k = engine::keys;
  static const std::vector<int> keys = {k::UpArrow, k::DownArrow, k::LeftArrow, k::RightArrow, 'w', 'a', 's', 'd',
                                        k::Space,   k::LeftShift, k::RightShift, k::PageUp,     k::PageDown, 'x'};
  return keys;
}

}  // namespace game
