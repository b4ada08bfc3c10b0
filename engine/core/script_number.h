#pragma once
// Numbers in scenario-script lines. One checked reading, used both when a script is read
// (so a bad number stops it before anything runs, naming the line) and when the line runs:
// the whole word must be the number (no NUL, no trailing bytes, no leading '+' or space),
// finite, and within [min, max] of what the command feeds.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine {

inline std::optional<double> ScriptNumber(std::string_view word, double min, double max) {
  double v = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  if (word.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < min || v > max)
    return std::nullopt;
  return v;
}

inline std::optional<long long> ScriptWholeNumber(std::string_view word, long long min, long long max) {
  long long v = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  if (word.empty() || ec != std::errc() || ptr != end || v < min || v > max) return std::nullopt;
  return v;
}

}  // namespace engine
