#include <gtest/gtest.h>

#include "engine/ads/admob_stand_in.h"
#include "engine/ads/pulse_ads_stand_in.h"
#include "engine/ads/stand_in_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/firebase.h"

namespace {

// Every setting a script or settings file can give: good values are taken, bad ones
// are refused with a message that names the setting.
TEST(StandInSettings, GoodValuesAreTakenAndBadOnesNamed) {
  struct Case {
    std::string (*check)(std::string_view, std::string_view);
    const char* key;
    const char* value;
    bool ok;
  };
  // Rows pair accepted values with near misses: 27 against 27.5 for a whole number, 0.25 against
  // 1.5 for a share. "colour" is no known key, yet its refusal must name it too.
  const Case cases[] = {
      {engine::Device::Check, "model", "Redmi Go", true},
      {engine::Device::Check, "api", "27", true},
      {engine::Device::Check, "api", "none", true},
      {engine::Device::Check, "api", "27.5", false},
      {engine::Device::Check, "memory", "-1", false},
      {engine::Device::Check, "network", "wifi", true},
      {engine::Device::Check, "network", "lan", false},
      {engine::Device::Check, "colour", "red", false},
      {engine::AdMobStandIn::Check, "fill", "0.25", true},
      {engine::AdMobStandIn::Check, "fill", "1.5", false},
      {engine::AdMobStandIn::Check, "loaderror", "nofill", true},
      {engine::AdMobStandIn::Check, "loaderror", "sometimes", false},
      {engine::AdMobStandIn::Check, "pause", "off", true},
      {engine::AdMobStandIn::Check, "video", "x", false},
      {engine::PulseAdsStandIn::Check, "completion", "unknown", true},
      {engine::PulseAdsStandIn::Check, "init", "never", false},
      {engine::FirebaseStandIn::Check, "status", "updaterequired", true},
      {engine::FirebaseStandIn::Check, "status", "Available", false},
      {engine::FirebaseStandIn::Check, "latency", "-2", false},
  };
  for (const Case& c : cases) {
    // Adds the key and value to any failure message, since all rows share the same expectations.
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    std::string err = c.check(c.key, c.value);
    EXPECT_EQ(err.empty(), c.ok) << err;
    if (!c.ok) {
      EXPECT_NE(err.find(c.key), std::string::npos) << err;
    }
  }
  engine::Device d;
  // "none" is a valid value that leaves the level unset, so reading it through ApiLevel throws
  // instead of returning a number.
  EXPECT_EQ(d.Set("api", "none"), "");
  EXPECT_FALSE(d.apiLevel);
  EXPECT_THROW(d.ApiLevel(), engine::PlatformError);
  EXPECT_EQ(d.Set("network", "mobile"), "");
  EXPECT_TRUE(d.online());
  EXPECT_GT(engine::Device().memoryMB, 0);
}

// The twelve numeric settings read numbers as the scripts do: NaN and infinities are
// refused with the setting's name, whether from a script line or the settings file.
TEST(StandInSettings, NumbersThatAreNotFiniteAreRefused) {
  const std::pair<const char*, const char*> numeric[] = {
      {"admob", "fill"},  {"admob", "initlatency"}, {"admob", "loadlatency"}, {"admob", "video"},
      {"admob", "reward"}, {"admob", "seed"},       {"pulse", "fill"},        {"pulse", "initlatency"},
      {"pulse", "loadlatency"}, {"pulse", "video"}, {"pulse", "seed"},        {"firebase", "latency"},
  };
  for (const auto& [section, key] : numeric) {
    // A plain 1 must pass for each key first, which shows that the refusals below come from the
    // value and not from an unknown key or section.
    EXPECT_EQ(engine::ad_settings::Check(section, key, "1"), "") << section << " " << key;
    // 1e999 is too large for a double and would overflow to infinity. "1 " has a trailing space
    // and the last entry is empty, so text that is not wholly a number is refused as well.
    for (const char* bad : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e999", "1 ", ""}) {
      const std::string err = engine::ad_settings::Check(section, key, bad);
      EXPECT_NE(err.find(key), std::string::npos) << section << " " << key << " '" << bad << "': " << err;
    }
  }
}

}  // namespace
