#pragma once
// Calendar times as round-trip ISO 8601 text: seven fractional-second digits and the
// zone designator, "2026-12-23T06:20:06.1234567+00:00". Times are UTC, in 100 ns ticks.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using CalendarTime = std::chrono::system_clock::time_point;

// Always "+00:00" as the zone.
std::string FormatRoundTripTime(CalendarTime t);
// Reads exactly that form, with "Z" or any "+hh:mm" / "-hh:mm" zone, and nothing else:
// a missing or extra digit, a second zone or trailing text reads as no time.
std::optional<CalendarTime> ParseRoundTripTime(std::string_view text);
// Reads `text` with a date::parse format (the answer of a time server). The whole text,
// apart from surrounding white space, must be consumed, and each field must have its
// shape (digits where numbers go, a sign and digits in a zone). Only the fields that
// UnreadTimeFields accepts are read.
std::optional<CalendarTime> ParseTimeWithFormat(std::string_view text, const std::string& format);
// The fields of `format` that ParseTimeWithFormat does not read ("%j %U"), or empty.
// Known fields: %Y %m %d %H %M %S %F %T %R %z %Ez %Oz %a %A %b %B %h %Z %% %n %t.
std::string UnreadTimeFields(const std::string& format);

}  // namespace engine
