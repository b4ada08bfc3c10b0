/*
 * Parses a settings document in which only the standIns section varies. Good sections must come
 * out as a flat list of section, key and text value, and bad ones must produce an error that names
 * the offending field.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "game/content/content_parse.h"

namespace {

// The argument is pasted in as raw JSON, so it must be a complete value. An empty string leaves
// the key out altogether.
std::string SettingsWith(const std::string& standIns) {
  return R"({"kind": "settings", "version": 1,
    "ads": {"banner": "b", "mediumRectangle": "m", "interstitial": "i", "rewarded": "r",
            "pulseGameId": "1", "pulseInterstitial": "pi", "pulseRewarded": "pr"},
    "links": {"privacy": "https://example.org/p", "store": "https://example.org/s"},
    "dailyRewards": [1, 2, 3, 4, 5, 6, 7], "videoCoins": 100)" +
         (standIns.empty() ? std::string() : ", \"standIns\": " + standIns) + "}";
}

TEST(StandInSettingsFile, SettingsAreReadAndBadOnesNamedByField) {
  game::content::ErrorList errors;
  errors.file = "settings.json";
  auto file = game::content::ParseContent(
      SettingsWith(R"({"device": {"api": 27, "model": "Redmi Go", "network": "none"}, "admob": {"fill": 0.5}})"),
      errors);
  ASSERT_TRUE(errors.ok()) << errors.Text();
  auto* s = std::get_if<game::content::GameSettingsData>(&file);
  ASSERT_NE(s, nullptr);
  // Three device keys and one admob key flatten into four entries.
  ASSERT_EQ(s->standIns.size(), 4u);
  // Returns a marker for a missing entry, so a failed comparison shows that it was absent. Numbers
  // are compared as text, 27 as "27".
  auto value = [&](const std::string& section, const std::string& key) {
    for (const auto& st : s->standIns)
      if (st.section == section && st.key == key) return st.value;
    return std::string("(absent)");
  };
  EXPECT_EQ(value("device", "api"), "27");
  EXPECT_EQ(value("device", "model"), "Redmi Go");
  EXPECT_EQ(value("device", "network"), "none");
  EXPECT_EQ(value("admob", "fill"), "0.5");

  struct Case {
    const char* standIns;
    const char* field;
  };
  const Case bad[] = {
      {R"({"admob": {"fill": 2}})", "standIns.admob.fill"},
      {R"({"admob": {"colour": "red"}})", "standIns.admob.colour"},
      {R"({"tv": {"on": true}})", "standIns.tv.on"},
      {R"({"pulse": 3})", "standIns.pulse"},
      {R"([1, 2])", "standIns"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.standIns);
    // A fresh list for each case keeps an earlier case's message from satisfying this search.
    game::content::ErrorList e;
    e.file = "settings.json";
    game::content::ParseContent(SettingsWith(c.standIns), e);
    EXPECT_FALSE(e.ok());
    EXPECT_NE(e.Text().find(c.field), std::string::npos) << e.Text();
  }
}

}  // namespace
