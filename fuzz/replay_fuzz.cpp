// Replay files as read from disk: any bytes are refused or read; a file read back must
// write the same bytes again and read back to the same replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/state/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  game::ReplayDecode d = game::DecodeReplay(bytes);
  if (d.replay) {
    if (!d.error.empty()) std::abort();
    game::ReplayDecode again = game::DecodeReplay(game::EncodeReplay(*d.replay));
    if (!again.replay || !(*again.replay == *d.replay)) std::abort();
  } else if (d.error.empty() || d.error.find('\n') != std::string::npos) {
    std::abort();
  }
  return 0;
}
