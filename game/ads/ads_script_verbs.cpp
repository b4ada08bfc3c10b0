/*
 * Builds script verbs that change the ad, device and analytics settings or call the ad controller
 * directly. Each verb pairs a check, which returns an error text or an empty string, with a run
 * that carries the line out. The setting verbs hand both steps to engine::ad_settings, while the
 * ads verb finds its operation in a shared table. The run steps index their arguments without
 * testing them, so a line has to pass check first.
 */
#include "game/ads/ads_script_verbs.h"

#include <functional>
#include <map>
#include <string>

#include "engine/ads/stand_in_settings.h"
#include "engine/core/world.h"
#include "game/ads/ads_controller.h"

namespace game {

namespace {

using Args = std::vector<std::string>;

// "KEY VALUE..." with the value the rest of the line (model names have spaces).
std::string Value(const Args& a) {
  // Starts at 1 because a[0] is the key. {"model", "Nokia", "1"} gives "Nokia 1", and a key alone
  // gives an empty string.
  std::string v;
  for (std::size_t i = 1; i < a.size(); ++i) v += (i > 1 ? " " : "") + a[i];
  return v;
}

// Both lambdas keep the bare pointers, so section and usage must outlive the verb; string literals
// do. The section is the verb's name and also the key passed to ad_settings.
engine::ScriptVerb SettingVerb(const char* section, const char* usage) {
  engine::ScriptVerb v;
  v.name = section;
  v.usage = usage;
  v.check = [section, usage](const Args& a) -> std::string {
    if (a.size() < 2) return std::string("expected: ") + usage;
    return engine::ad_settings::Check(section, a[0], Value(a));
  };
  v.run = [section](engine::World& world, const Args& a, std::ostream&) -> std::string {
    return engine::ad_settings::Apply(world, section, a[0], Value(a));
  };
  return v;
}

// One entry of the ads table. The argument count is exact, not a maximum, and call returns an
// error text, or an empty string on success.
struct Operation {
  int args;  // 0 or 1
  std::function<std::string(AdsController&, const std::string&)> call;
};

// The table is built on the first call and then kept, so references and iterators into it stay
// valid between calls. The map's order also makes the name list in the error message alphabetical.
const std::map<std::string, Operation>& Operations() {
  static const std::map<std::string, Operation> ops = {
      {"ShowBanner", {0, [](AdsController& c, const std::string&) { c.ShowBanner(); return std::string(); }}},
      {"HideBanner", {0, [](AdsController& c, const std::string&) { c.HideBanner(); return std::string(); }}},
      {"ShowBannerNative", {0, [](AdsController& c, const std::string&) { c.ShowBannerNative(); return std::string(); }}},
      {"HideBannerNative", {0, [](AdsController& c, const std::string&) { c.HideBannerNative(); return std::string(); }}},
      {"ShowCPNative", {0, [](AdsController& c, const std::string&) { c.ShowCPNative(); return std::string(); }}},
      {"ChangeBannerPosition",
       {1,
        [](AdsController& c, const std::string& arg) {
          // std::stoi throws on text that is not a number; the verb's check lets through just one
          // digit from 0 to 6, so the conversion and the cast stay in range.
          int p = std::stoi(arg);
          c.ChangeBannerPosition(static_cast<BannerPosition>(p));
          return std::string();
        }}},
      {"CompleteAds", {0, [](AdsController& c, const std::string&) { c.CompleteAds(); return std::string(); }}},
      {"ShowInterstitial", {0, [](AdsController& c, const std::string&) { c.ShowInterstitial(); return std::string(); }}},
      {"ShowInterstitialWithLoading",
       {0, [](AdsController& c, const std::string&) { c.ShowInterstitialWithLoading(); return std::string(); }}},
      {"ShowWatchVideoAD",
       {1, [](AdsController& c, const std::string& arg) { c.ShowWatchVideoAD(arg); return std::string(); }}},
      {"ShowRewaredVideo", {0, [](AdsController& c, const std::string&) { c.ShowRewaredVideo(); return std::string(); }}},
      // The test ad units: chosen when the networks start, so only before that.
      {"TestAD",
       {1,
        [](AdsController& c, const std::string& arg) {
          if (c.networksStarted())
            return std::string("ads TestAD: the networks have started; set it before the first frame or in the settings file");
          c.TestAD = arg == "on";
          return std::string();
        }}},
  };
  return ops;
}

engine::ScriptVerb AdsVerb() {
  engine::ScriptVerb v;
  v.name = "ads";
  v.usage = "ads OPERATION [ARG]";
  v.check = [](const Args& a) -> std::string {
    if (a.empty()) return "expected: ads OPERATION [ARG]";
    auto it = Operations().find(a[0]);
    if (it == Operations().end()) {
      std::string names;
      for (const auto& [n, op] : Operations()) names += (names.empty() ? "" : ", ") + n;
      return "unknown ads operation '" + a[0] + "' (" + names + ")";
    }
    // The operation name is not counted: {"ShowBanner"} has 0 arguments and {"ShowWatchVideoAD",
    // "Admob"} has 1. This test must stay ahead of the ones below, which read a[1].
    if (static_cast<int>(a.size()) - 1 != it->second.args)
      return "ads " + a[0] + (it->second.args ? " takes one argument" : " takes no argument");
    // The length test comes first, so an empty argument is refused before its first character is
    // read. "10" fails on length and "7" on range.
    if (a[0] == "ChangeBannerPosition" && (a[1].size() != 1 || a[1][0] < '0' || a[1][0] > '6'))
      return "ChangeBannerPosition wants a position from 0 to 6";
    if (a[0] == "TestAD" && a[1] != "on" && a[1] != "off") return "TestAD wants on or off";
    return "";
  };
  v.run = [](engine::World& world, const Args& a, std::ostream&) -> std::string {
    // The controller is looked up on each run, so the verb never holds a pointer to one that has
    // since gone.
    AdsController* c = AdsController::Instance(world);
    if (!c) return "ads: no ad controller";
    // The lookup by at() throws for an unknown operation, which check has already ruled out.
    // Operations without an argument receive an empty string and ignore it.
    return Operations().at(a[0]).call(*c, a.size() > 1 ? a[1] : std::string());
  };
  return v;
}

}  // namespace

void AppendAdsScriptVerbs(std::vector<engine::ScriptVerb>& verbs) {
  verbs.push_back(SettingVerb("device", "device model|api|memory|network VALUE"));
  verbs.push_back(SettingVerb("admob", "admob KEY VALUE"));
  verbs.push_back(SettingVerb("pulse", "pulse KEY VALUE"));
  verbs.push_back(SettingVerb("firebase", "firebase status|check|latency VALUE"));
  verbs.push_back(AdsVerb());
}

}  // namespace game
