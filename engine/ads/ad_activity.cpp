/*
 * Joins network, kind and what with spaces into one key, counts it and logs it, with the detail
 * going to the log line only.
 */
#include "engine/ads/ad_activity.h"

#include "engine/core/log.h"

namespace engine {

void AdActivity::Record(std::string_view network, std::string_view kind, std::string_view what,
                        std::string_view detail) {
  std::string key = std::string(network) + ' ' + std::string(kind) + ' ' + std::string(what);
  ++counts_[key];
  std::string line = "[ads] " + key;
  if (!detail.empty()) line += ": " + std::string(detail);
  log::Info(line);
}

// Uses find because operator[] would add a zero entry to counts().
int AdActivity::Count(const std::string& key) const {
  auto it = counts_.find(key);
  return it == counts_.end() ? 0 : it->second;
}

}  // namespace engine
