// The stored time of the last daily-reward claim, as read back from the store: a text that
// reads as a time must survive writing and reading again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/iso_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto t = engine::ParseRoundTripTime(text)) {
    auto again = engine::ParseRoundTripTime(engine::FormatRoundTripTime(*t));
    if (!again || *again != *t) std::abort();
  }
  return 0;
}
