#include <gtest/gtest.h>

#include "engine/platform/iso_time.h"
#include "engine/platform/network_time.h"

namespace {

using namespace std::chrono;

TEST(RoundTripTime, WritesSevenDigitsAndTheZoneAndReadsItBackExactly) {
  // 123456 microseconds plus 700 nanoseconds is 0.1234567 s, which fills the seven digits exactly;
  // a finer remainder could not survive the round trip.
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
    // Hours between the instant read and base, not the zone's own offset: 08:20:06+02:00 and
    // 01:20:06-05:00 are both 06:20:06 UTC, so their value is 0.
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
    // A refused text holds no value to dereference, so the instant is compared only where one was
    // expected and read.
    if (t && c.ok) {
      EXPECT_EQ(*t, base + hours(c.offsetHours)) << c.text;
    }
  }
}

TEST(ServerTime, FormatMustConsumeTheWholeAnswer) {
  // White space around the answer is tolerated, here a leading space and a closing line break;
  // other trailing text is not.
  EXPECT_TRUE(engine::ParseTimeWithFormat(" 2026-12-23T06:20:06+00:00\r\n", "%FT%T%Ez"));
  EXPECT_TRUE(engine::ParseTimeWithFormat("2026-12-23 06:20:06", "%F %T"));
  EXPECT_FALSE(engine::ParseTimeWithFormat("2026-12-23T06:20:06+00:00 trailing", "%FT%T%Ez"));
  EXPECT_FALSE(engine::ParseTimeWithFormat("<html>", "%FT%T%Ez"));
}

// A server's answer reaches the date library only when each field has its shape: a zone
// sign without digits made the library negate the smallest integer before failing.
TEST(ServerTime, AnswerFieldsMustHaveTheirShape) {
  struct Case {
    const char* text;
    const char* format;
    bool ok;
  };
  // %Ez takes a zone with a colon and %z one without. Seconds may carry a fraction, but a point
  // with no digits after it is refused, as are a year of five digits and a signed year.
  const Case cases[] = {
      {"2026-12-23T06:20:06+01:00", "%FT%T%Ez", true},
      {"2026-12-23T06:20:06.250-0130", "%FT%T%z", true},
      {"Thu, 24 Dec 2026 03:00:00 GMT", "%a, %d %b %Y %T GMT", true},
      {"24/12/2026 03:00", "%d/%m/%Y %R", true},
      {"2026-13-21T06:20:013--+0+:20", "%FT%T%Ez", false},  // found by the fuzzer
      {"2026-12-23T06:20:06-", "%FT%T%Ez", false},
      {"2026-12-23T06:20:06-x1:00", "%FT%T%Ez", false},
      {"2026-12-23T06:20:06+0", "%FT%T%z", false},
      {"2026-12-23T06:20:+00:00", "%FT%T%Ez", false},
      {"2026-12-23T06:20:06.+00:00", "%FT%T%Ez", false},
      {"20260-12-23T06:20:06+00:00", "%FT%T%Ez", false},
      {"-2026-12-23T06:20:06+00:00", "%FT%T%Ez", false},
      {"2026-12-23", "%F %T", false},
      {"2026 358", "%Y %j", false},  // a field that is not read
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ParseTimeWithFormat(c.text, c.format).has_value(), c.ok) << c.text;
  // The unread fields come back in format order, joined by a space. The T between %F and %T is
  // literal text and %% a literal percent sign, so neither is listed.
  EXPECT_EQ(engine::UnreadTimeFields("%Y %j %FT%T%Ez %U%%"), "%j %U");
  const auto t = engine::ParseTimeWithFormat("Thu, 24 Dec 2026 03:00:00 GMT", "%a, %d %b %Y %T GMT");
  ASSERT_TRUE(t);
  // GMT is matched as plain text in the format, and the time is taken as UTC.
  EXPECT_EQ(engine::FormatRoundTripTime(*t), "2026-12-24T03:00:00.0000000+00:00");
}

}  // namespace

namespace {

// A server whose format has a field that is not read is refused before any request.
TEST(ServerTime, UnreadFieldRefusedBeforeAsking) {
  // The error names the format rather than a failed connection, which shows that the check came
  // before the request.
  const auto r = engine::FetchNetworkTime({"odd", "http://127.0.0.1:1/time", "%Y %j"}, std::chrono::milliseconds(100));
  EXPECT_FALSE(r.time);
  EXPECT_EQ(r.error, "the format '%Y %j' has fields that are not read: %j");
}

// Plain http goes only to this machine: a numeric loopback address or "localhost", not a
// name that merely starts like one.
TEST(ServerTime, PlainHttpOnlyToLoopback) {
  for (const char* address : {"http://127.example.com/time", "http://127.0.0.1.example.com/time",
                              "http://localhost.example.com/time", "http://[::2]/time"}) {
    const auto r = engine::FetchNetworkTime({"plain", address, "%FT%T%Ez"}, std::chrono::milliseconds(100));
    EXPECT_FALSE(r.time) << address;
    EXPECT_EQ(r.error, std::string("not an https address: '") + address + "'") << address;
  }
  // Loopback servers are asked (nothing listens on port 1: the error is curl's).
  for (const char* address : {"http://127.0.0.1:1/time", "http://127.1.2.3:1/time", "http://[::1]:1/time",
                              "http://localhost:1/time"}) {
    const auto r = engine::FetchNetworkTime({"local", address, "%FT%T%Ez"}, std::chrono::milliseconds(100));
    EXPECT_FALSE(r.time) << address;
    EXPECT_EQ(r.error.find("not an https address"), std::string::npos) << address << ": " << r.error;
  }
}

}  // namespace
