#include "engine/platform/iso_time.h"

// date::parse trips a false maybe-uninitialized warning inside <chrono> at -O2 (GCC only;
// clang has no such warning and would reject the name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

namespace engine {

namespace {
using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool Digits(std::string_view& s, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  while (n < s.size() && n < most && std::isdigit(static_cast<unsigned char>(s[n]))) ++n;
  if (n < least) return false;
  s.remove_prefix(n);
  return true;
}

bool Letters(std::string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
  s.remove_prefix(n);
  return n > 0;
}

bool Literal(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// One field of a time format against the start of `s`; false when the text does not have
// its shape. date::parse must only see fields of the right shape: on a sign without digits
// in a zone field it negates the smallest integer (undefined behaviour) before it fails.
bool Field(std::string_view& s, std::string_view field) {
  if (field == "Y") return Digits(s, 1, 4);
  if (field == "m" || field == "d" || field == "H" || field == "M") return Digits(s, 1, 2);
  if (field == "S") {
    if (!Digits(s, 1, 2)) return false;
    if (!s.empty() && (s.front() == '.' || s.front() == ',')) {
      s.remove_prefix(1);
      return Digits(s, 1, 9);
    }
    return true;
  }
  if (field == "F") return Field(s, "Y") && Literal(s, '-') && Field(s, "m") && Literal(s, '-') && Field(s, "d");
  if (field == "T") return Field(s, "R") && Literal(s, ':') && Field(s, "S");
  if (field == "R") return Field(s, "H") && Literal(s, ':') && Field(s, "M");
  if (field == "z" || field == "Ez" || field == "Oz") {
    if (!Literal(s, '+') && !Literal(s, '-')) return false;
    if (field == "z") return Digits(s, 2, 2) && (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0])) || Digits(s, 2, 2));
    if (!Digits(s, 1, 2)) return false;
    return !Literal(s, ':') || Digits(s, 2, 2);
  }
  if (field == "a" || field == "A" || field == "b" || field == "B" || field == "h" || field == "Z") return Letters(s);
  if (field == "%") return Literal(s, '%');
  return false;
}

bool SpaceChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits off the next field name of `format` ("Y", "Ez", "%"), after its '%'.
std::string_view NextField(std::string_view& format) {
  std::size_t n = (format.size() > 1 && (format[0] == 'E' || format[0] == 'O')) ? 2 : 1;
  n = std::min(n, format.size());
  auto field = format.substr(0, n);
  format.remove_prefix(n);
  return field;
}

// Whether `text` has the shape that `format` describes, field by field.
bool ShapeFits(std::string_view text, std::string_view format) {
  while (!format.empty()) {
    const char c = format.front();
    format.remove_prefix(1);
    if (SpaceChar(c)) {
      while (!text.empty() && SpaceChar(text.front())) text.remove_prefix(1);
    } else if (c != '%') {
      if (!Literal(text, c)) return false;
    } else {
      const auto field = NextField(format);
      if (field == "n" || field == "t") {
        while (!text.empty() && SpaceChar(text.front())) text.remove_prefix(1);
      } else if (!Field(text, field)) {
        return false;
      }
    }
  }
  return text.empty();
}

template <class Duration>
std::optional<CalendarTime> ParseWhole(std::string_view text, const std::string& format) {
  std::istringstream in{std::string(text)};
  date::sys_time<Duration> t;
  in >> date::parse(format, t);
  if (in.fail()) return std::nullopt;
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;  // trailing text
  // The system clock's range is bounded (nanoseconds: the years 1677 to 2262 only). Both
  // sides are compared in whole seconds, which neither clock's count can overflow (the
  // clock may count more coarsely than the text: microseconds in some C++ libraries).
  const auto span = std::chrono::duration_cast<std::chrono::seconds>(CalendarTime::duration::max());
  const auto since = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch());
  if (since >= span || since <= -span) return std::nullopt;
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

std::string UnreadTimeFields(const std::string& format) {
  std::string unread;
  std::string_view f = format;
  static constexpr std::string_view kRead[] = {"Y", "m", "d", "H", "M", "S", "F", "T", "R", "z", "Ez", "Oz",
                                               "a", "A", "b", "B", "h", "Z", "%", "n", "t"};
  while (!f.empty()) {
    const char c = f.front();
    f.remove_prefix(1);
    if (c != '%') continue;
    const auto field = NextField(f);
    if (std::find(std::begin(kRead), std::end(kRead), field) == std::end(kRead)) {
      if (!unread.empty()) unread += ' ';
      unread += '%';
      unread += field;
    }
  }
  return unread;
}

std::optional<CalendarTime> ParseTimeWithFormat(std::string_view text, const std::string& format) {
  const auto trimmed = Trim(text);
  if (!UnreadTimeFields(format).empty() || !ShapeFits(trimmed, format)) return std::nullopt;
  return ParseWhole<std::chrono::milliseconds>(trimmed, format);
}

}  // namespace engine
