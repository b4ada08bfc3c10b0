/*
 * Filters addresses before they reach the system: OpenURL passes only those IsWebAddress accepts
 * to the virtual OpenWebAddress, and logs a refusal or a failure. The recording variant stores the
 * address instead of opening it.
 */
#include "engine/platform/device_services.h"

#include <cctype>

#include "engine/core/log.h"

namespace engine {

namespace {
// Only s is lowercased, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool IsWebAddress(std::string_view address) {
  std::size_t rest = 0;
  if (StartsWithNoCase(address, "https://")) rest = 8;
  else if (StartsWithNoCase(address, "http://")) rest = 7;
  else return false;
  if (address.size() > 2048) return false;
  for (char ch : address) {
    // As unsigned, bytes from 0x80 up compare above 0x7F instead of turning negative where char is
    // signed.
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) return false;  // controls, spaces and anything not ASCII
  }
  // A host must follow the scheme.
  if (rest >= address.size()) return false;
  char first = address[rest];
  return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

bool DeviceServices::OpenURL(std::string_view address) {
  if (!IsWebAddress(address)) {
    log::Warning("not opening '" + std::string(address) + "': only http and https addresses are opened");
    return false;
  }
  std::string a(address);
  if (!OpenWebAddress(a)) {
    log::Warning("the system could not open " + a);
    return false;
  }
  return true;
}

bool RecordingDeviceServices::OpenWebAddress(const std::string& address) {
  // A simulated failure records nothing, so opened holds successes only.
  if (failOpen) return false;
  if (opened.size() >= kKeptOpened) opened.erase(opened.begin());
  opened.push_back(address);
  log::Info("open address " + address);
  return true;
}

}  // namespace engine
