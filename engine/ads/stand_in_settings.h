#pragma once
// Reading "key value" settings of the stand-in ad networks (script lines, settings file).
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace engine::ad_settings {

std::optional<double> Number(std::string_view text);
std::optional<bool> OnOff(std::string_view text);  // on|off|true|false|1|0
// "" when value is a number in [lo, hi]; otherwise what is wrong, naming the key.
std::string NumberIn(std::string_view key, std::string_view value, double lo, double hi, double* out);
std::string Switch(std::string_view key, std::string_view value, bool* out);

// One setting of a stand-in by section: "device", "admob", "pulse" or "firebase".
// Check: "" or what is wrong. Apply: sets it on the world's stand-in of that section.
std::string Check(std::string_view section, std::string_view key, std::string_view value);
std::string Apply(World& world, std::string_view section, std::string_view key, std::string_view value);

}  // namespace engine::ad_settings
