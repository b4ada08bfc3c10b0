#pragma once
// Text forms of the ad controller's log lines.
#include <charconv>
#include <string>
#include <string_view>

#include "engine/ads/admob.h"

namespace game {

// "{0} (currency: {1}, value: {2}": the line has no closing parenthesis.
inline std::string PaidEventLine(std::string_view what, const engine::admob::AdValue& value) {
  return std::string(what) + " (currency: " + value.currencyCode + ", value: " + std::to_string(value.value);
}

// A number as the platform prints it by default: 10, 2.5, 0.125.
inline std::string NumberText(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace game
