#pragma once
// A recorded ride: the seed and the input stream from the end of the countdown to the
// finish, in a small binary file of our own (docs/replays.md has the layout). Decoding
// never trusts the bytes: a file that is cut, damaged, of another format version or
// otherwise malformed is refused with one line naming the reason.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr std::uint16_t kReplayFormatVersion = 1;

// One change of the input rig's raw state: a key pressed or released on a frame.
struct ReplayEvent {
  std::uint32_t frame = 0;  // frames since the ride began
  std::uint16_t key = 0;    // key code, 0..511
  bool down = false;
  bool operator==(const ReplayEvent&) const = default;
};

struct Replay {
  std::string gameVersion;          // at most 64 bytes
  std::uint16_t levelId = 0;
  std::uint32_t contentChecksum = 0;  // of the level's file (ReplayChecksum)
  std::uint8_t vehicleId = 0;
  std::uint64_t seed = 0;           // the world's random seed the ride began with
  std::uint32_t durationMs = 0;     // the ride time at the finish
  std::uint32_t frames = 0;         // frames from the ride's start to the finish
  std::uint32_t frameMicros = 16667;  // the fixed frame time the ride ran on
  std::vector<ReplayEvent> events;  // in frame order
  bool operator==(const Replay&) const = default;
};

std::string EncodeReplay(const Replay& replay);

struct ReplayDecode {
  std::optional<Replay> replay;
  std::string error;  // one line when refused
};
ReplayDecode DecodeReplay(std::string_view bytes);

// CRC-32 (the zlib/PNG polynomial) of `bytes`: the file's own check and the level's
// content checksum.
std::uint32_t ReplayChecksum(std::string_view bytes);

}  // namespace game
