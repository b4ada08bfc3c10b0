/*
 * Holds the device readings, changes them by name from text, and records shared texts. Set and
 * Check both go through Apply, so a value passes one exactly when it passes the other. Sharing
 * goes to the record first, then to the page's share sheet or the clipboard, and ends with a log
 * line.
 */
#include "engine/platform/device.h"

#include <SDL.h>
#include <unistd.h>

#include <charconv>

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page's share sheet where the browser has one (1), else nothing (0).
EM_JS(int, engine_web_share, (const char* subject, const char* text), {
  if (typeof navigator === "undefined" || !navigator.share) return 0;
  navigator.share({title : UTF8ToString(subject), text : UTF8ToString(text)}).catch(function() {});
  return 1;
});
#endif

namespace engine {

namespace {

// The whole text must be a number: "30" gives 30, while "30x", "+30", an empty text and a value
// too large for int give nullopt.
std::optional<int> ParseInt(std::string_view text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// A null d means validate only. Errors return before the matching field is written, so a rejected
// value leaves the device unchanged.
std::string Apply(Device* d, std::string_view key, std::string_view value) {
  if (key == "model") {
    if (d) d->model = std::string(value);
    return "";
  }
  if (key == "api") {
    if (value == "none") {
      if (d) d->apiLevel.reset();
      return "";
    }
    auto v = ParseInt(value);
    if (!v || *v < 1 || *v > 99) return "api wants a level from 1 to 99 or none, got '" + std::string(value) + "'";
    if (d) d->apiLevel = *v;
    return "";
  }
  if (key == "memory") {
    auto v = ParseInt(value);
    if (!v || *v < 0) return "memory wants megabytes (0 or more), got '" + std::string(value) + "'";
    if (d) d->memoryMB = *v;
    return "";
  }
  if (key == "network") {
    NetworkReachability r;
    if (value == "none") r = NetworkReachability::NotReachable;
    else if (value == "mobile") r = NetworkReachability::ReachableViaCarrierDataNetwork;
    else if (value == "wifi") r = NetworkReachability::ReachableViaLocalAreaNetwork;
    else return "network wants none, mobile or wifi, got '" + std::string(value) + "'";
    if (d) d->reachability = r;
    return "";
  }
  return "unknown device setting '" + std::string(key) + "' (model, api, memory, network)";
}

}  // namespace

Device::Device() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 for a value it can't supply, and memoryMB then keeps its 4096 default.
  // Otherwise 2097152 pages of 4096 bytes give 8192; the product is taken in long long because it
  // can exceed a 32-bit long.
  if (pages > 0 && pageSize > 0)
    memoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int Device::ApiLevel() const {
  if (!apiLevel) throw PlatformError("no Android version class on this platform");
  return *apiLevel;
}

void Device::ShareText(std::string_view subject, std::string_view text) {
  // Share 65 pushes out the first, keeping 64.
  if (shares_.size() >= kKeptShares) shares_.erase(shares_.begin());
  shares_.push_back({std::string(subject), std::string(text)});
  std::string line = "share: " + std::string(subject) + " | " + std::string(text);
#ifdef __EMSCRIPTEN__
  // A result of 1 means only that the sheet was requested; a share the user cancels is ignored and
  // still logged here.
  if (engine_web_share(std::string(subject).c_str(), std::string(text).c_str())) {
    log::Info(line + " (the page's share sheet)");
    return;
  }
#endif
  // The check comes first because SDL's clipboard needs the video subsystem; without it the text
  // is only recorded and logged.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(std::string(text).c_str()) == 0)
    line += " (copied to the clipboard)";
  log::Info(line);
}

std::string Device::Set(std::string_view key, std::string_view value) { return Apply(this, key, value); }
std::string Device::Check(std::string_view key, std::string_view value) { return Apply(nullptr, key, value); }

}  // namespace engine
