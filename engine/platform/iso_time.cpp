#include "engine/platform/iso_time.h"

// date::parse trips a false maybe-uninitialized warning inside <chrono> at -O2 (GCC only;
// clang has no such warning and would reject the name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>

#include <cctype>
#include <sstream>

namespace engine {

namespace {
using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

template <class Duration>
std::optional<CalendarTime> ParseWhole(std::string_view text, const std::string& format) {
  std::istringstream in{std::string(text)};
  date::sys_time<Duration> t;
  in >> date::parse(format, t);
  if (in.fail()) return std::nullopt;
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;  // trailing text
  // The system clock counts nanoseconds: it spans the years 1677 to 2262 only.
  const auto span = std::chrono::duration_cast<Duration>(CalendarTime::duration::max());
  if (t.time_since_epoch() > span || t.time_since_epoch() < -span) return std::nullopt;
  return std::chrono::time_point_cast<CalendarTime::duration>(t);
}
}  // namespace

std::string FormatRoundTripTime(CalendarTime t) {
  auto ticks = std::chrono::floor<Ticks>(t);
  return date::format("%FT%T", ticks) + "+00:00";
}

std::optional<CalendarTime> ParseRoundTripTime(std::string_view text) {
  // "yyyy-mm-ddThh:mm:ss.fffffff" is 27 characters; the zone follows.
  // Its shape is checked here, digit by digit: date::parse takes a byte that is no digit
  // for a missing value and then converts a NaN or negates the smallest integer
  // (undefined behaviour) before it reports the failure.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.ddddddd";
  if (text.size() < 28) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool ok = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == kShape[i];
    if (!ok) return std::nullopt;
  }
  std::string_view zone = text.substr(27);
  if (zone == "Z") return ParseWhole<Ticks>(text.substr(0, 27), "%FT%T");
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(zone[i])) != 0; };
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digit(1) || !digit(2) || zone[3] != ':' ||
      !digit(4) || !digit(5))
    return std::nullopt;
  return ParseWhole<Ticks>(text, "%FT%T%Ez");
}

std::optional<CalendarTime> ParseTimeWithFormat(std::string_view text, const std::string& format) {
  return ParseWhole<std::chrono::milliseconds>(Trim(text), format);
}

}  // namespace engine
