#include <gtest/gtest.h>

#include "engine/platform/iso_time.h"

namespace {

using namespace std::chrono;

TEST(RoundTripTime, WritesSevenDigitsAndTheZoneAndReadsItBackExactly) {
  auto t = sys_days{year{2026} / 12 / 23} + hours(6) + minutes(20) + seconds(6) + microseconds(123456) +
           nanoseconds(700);
  engine::CalendarTime ct = time_point_cast<engine::CalendarTime::duration>(t);
  std::string text = engine::FormatRoundTripTime(ct);
  EXPECT_EQ(text, "2026-12-23T06:20:06.1234567+00:00");
  auto back = engine::ParseRoundTripTime(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ct);
}

TEST(RoundTripTime, ReadsZonesAndRefusesEverythingElse) {
  auto base = *engine::ParseRoundTripTime("2026-12-23T06:20:06.0000000+00:00");
  struct Case {
    const char* text;
    bool ok;
    long long offsetHours;  // from base
  };
  const Case cases[] = {
      {"2026-12-23T06:20:06.0000000Z", true, 0},
      {"2026-12-23T08:20:06.0000000+02:00", true, 0},
      {"2026-12-23T01:20:06.0000000-05:00", true, 0},
      {"2026-12-23T06:20:06.000000+00:00", false, 0},    // six digits
      {"2026-12-23T06:20:06.00000000+00:00", false, 0},  // eight digits
      {"2026-12-23T06:20:06+00:00", false, 0},
      {"2026-12-23T06:20:06.0000000", false, 0},         // no zone
      {"2026-12-23T06:20:06.0000000+00:00x", false, 0},
      {"2026-12-23T06:20:06.0000000+0000", false, 0},
      {"12/23/2026 06:20:06", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    auto t = engine::ParseRoundTripTime(c.text);
    EXPECT_EQ(t.has_value(), c.ok) << c.text;
    if (t && c.ok) {
      EXPECT_EQ(*t, base + hours(c.offsetHours)) << c.text;
    }
  }
}

TEST(ServerTime, FormatMustConsumeTheWholeAnswer) {
  EXPECT_TRUE(engine::ParseTimeWithFormat(" 2026-12-23T06:20:06+00:00\r\n", "%FT%T%Ez"));
  EXPECT_TRUE(engine::ParseTimeWithFormat("2026-12-23 06:20:06", "%F %T"));
  EXPECT_FALSE(engine::ParseTimeWithFormat("2026-12-23T06:20:06+00:00 trailing", "%FT%T%Ez"));
  EXPECT_FALSE(engine::ParseTimeWithFormat("<html>", "%FT%T%Ez"));
}

}  // namespace
