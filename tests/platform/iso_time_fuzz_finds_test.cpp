// Stored reward times the fuzzer (fuzz/reward_time_fuzz.cpp) found that made the parser
// overflow or convert a NaN (undefined behaviour): each now reads as no time.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/iso_time.h"

namespace {

TEST(RoundTripTimeFuzzFinds, ReadAsNoTime) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "2026-02-28T23:59:59.9999999-\xff\xff:30"s,  // bytes in the zone: the smallest integer negated
      "2026-12-23T06:2x:06.1234567+00:00"s,        // a letter in the time: a NaN converted
      "3940-01-01T00:15:00.0000030Z"s,              // past 2262: nanoseconds overflow
      "1600-01-01T00:00:00.0000000Z"s,              // before 1677, the same the other way
  };
  for (const std::string& text : cases) EXPECT_FALSE(engine::ParseRoundTripTime(text).has_value()) << text;
  // The range the clock holds still reads.
  EXPECT_TRUE(engine::ParseRoundTripTime("2261-12-31T23:59:59.0000000Z").has_value());
  EXPECT_TRUE(engine::ParseRoundTripTime("1700-01-01T00:00:00.0000000Z").has_value());
}

}  // namespace
