#pragma once
// A record of what the stand-in ad networks did: requests, loads, shows, closes and
// rewards, counted by "network kind what" and written to the log as they happen, so
// a scenario's trace and dump show them. Frame loop only.
#include <map>
#include <string>
#include <string_view>

namespace engine {

class AdActivity {
public:
  // Counts "network kind what" (e.g. "admob interstitial load") and logs one line.
  void Record(std::string_view network, std::string_view kind, std::string_view what, std::string_view detail = {});
  int Count(const std::string& key) const;
  const std::map<std::string, int>& counts() const { return counts_; }
  // What is on screen now: "" or e.g. "admob rewarded".
  std::string onScreen;

private:
  std::map<std::string, int> counts_;
};

}  // namespace engine
