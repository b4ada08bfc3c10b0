#include "engine/ads/stand_in_settings.h"

#include <limits>
#include <type_traits>

#include "engine/ads/admob_stand_in.h"
#include "engine/ads/pulse_ads_stand_in.h"
#include "engine/core/script_number.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/platform/firebase.h"

namespace engine::ad_settings {

std::optional<double> Number(std::string_view text) {
  // The scripts' checked reading: the whole text, finite (no "nan", no "inf").
  return ScriptNumber(text, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

std::optional<bool> OnOff(std::string_view text) {
  if (text == "on" || text == "true" || text == "1") return true;
  if (text == "off" || text == "false" || text == "0") return false;
  return std::nullopt;
}

std::string NumberIn(std::string_view key, std::string_view value, double lo, double hi, double* out) {
  auto v = Number(value);
  // Both bounds are allowed. The message cuts std::to_string's six decimals to one, so 3600.000000
  // reads "3600.0".
  if (!v || *v < lo || *v > hi)
    return std::string(key) + " wants a number from " + std::to_string(lo).substr(0, std::to_string(lo).find('.') + 2) +
           " to " + std::to_string(hi).substr(0, std::to_string(hi).find('.') + 2) + ", got '" + std::string(value) + "'";
  // Written only on success, so a refused value leaves the caller's variable as it was.
  if (out) *out = *v;
  return "";
}

namespace {

// The null pointers carry only a type for the generic lambda to deduce and are not dereferenced. A
// new section needs a type with a static Check and a Set, plus its name in the message below.
template <class F>
std::string BySection(std::string_view section, F&& f) {
  if (section == "device") return f(static_cast<Device*>(nullptr));
  if (section == "admob") return f(static_cast<AdMobStandIn*>(nullptr));
  if (section == "pulse") return f(static_cast<PulseAdsStandIn*>(nullptr));
  if (section == "firebase") return f(static_cast<FirebaseStandIn*>(nullptr));
  return "unknown stand-in '" + std::string(section) + "' (device, admob, pulse, firebase)";
}

}  // namespace

std::string Check(std::string_view section, std::string_view key, std::string_view value) {
  return BySection(section, [&](auto* none) {
    using T = std::remove_pointer_t<decltype(none)>;
    return T::Check(key, value);
  });
}

std::string Apply(World& world, std::string_view section, std::string_view key, std::string_view value) {
  return BySection(section, [&](auto* none) -> std::string {
    using T = std::remove_pointer_t<decltype(none)>;
    T* target = world.service<T>();
    // A known section can still lack its service in this world, which gives an error rather than a
    // silent success.
    if (!target) return std::string(section) + ": this run has no such service";
    return target->Set(key, value);
  });
}

std::string Switch(std::string_view key, std::string_view value, bool* out) {
  auto v = OnOff(value);
  if (!v) return std::string(key) + " wants on or off, got '" + std::string(value) + "'";
  if (out) *out = *v;
  return "";
}

}  // namespace engine::ad_settings
