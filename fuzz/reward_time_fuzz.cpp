// Texts read as times: the stored time of the last daily-reward claim, as read back from
// the store, must survive writing and reading again; a time server's answer, read with
// the formats servers use, must never reach undefined behaviour in the date library.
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
  static const std::string kServerFormats[] = {"%FT%T%Ez", "%FT%T%z", "%a, %d %b %Y %T %Z", "%d/%m/%Y %R"};
  for (const auto& format : kServerFormats) (void)engine::ParseTimeWithFormat(text, format);
  return 0;
}
