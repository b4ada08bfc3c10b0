// What the desktop stand-ins record of a session (analytics events, shares, opened
// addresses) is kept to its last entries: a session of many rides must not grow for
// ever, while the counts by name stay exact.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/device.h"
#include "engine/platform/device_services.h"
#include "engine/platform/firebase.h"

namespace {

TEST(PlayRecords, KeepTheirLastEntriesAndExactCounts) {
  engine::log::SetQuiet(true);
  constexpr int kRides = 5000;
  engine::LocalAnalytics analytics;
  engine::FirebaseStandIn firebase;
  engine::Device device;
  engine::RecordingDeviceServices services;
  firebase.SetAnalyticsCollectionEnabled(true);
  for (int ride = 0; ride < kRides; ++ride) {
    // The names cycle through 1 to 12: ride 0 logs CompletedMission1, ride 11 CompletedMission12,
    // ride 12 CompletedMission1 again.
    const std::string name = "CompletedMission" + std::to_string(ride % 12 + 1);
    analytics.CustomEvent(name);
    analytics.CustomEvent("GameStarted");
    firebase.LogEvent(name);
    device.ShareText("Stunt Bike", "ride " + std::to_string(ride));
    services.OpenURL("https://example.com/" + std::to_string(ride));
  }
  engine::log::SetQuiet(false);
  EXPECT_EQ(analytics.events().size(), engine::LocalAnalytics::kKeptEvents);
  // Two events a ride make 10000 in all, so what was dropped and what is still kept must add up to
  // exactly that.
  EXPECT_EQ(analytics.dropped(), 2u * kRides - engine::LocalAnalytics::kKeptEvents);
  EXPECT_EQ(analytics.events().back().name, "GameStarted");
  EXPECT_EQ(analytics.Count("GameStarted"), static_cast<std::size_t>(kRides));
  // 5000 rides are 416 full cycles of 12 and 8 more, so names 1 to 8 come up 417 times and 9 to 12
  // only 416. Rounding up, (5000 + 11) / 12, gives 417 here; for CompletedMission12 below,
  // rounding down gives 416.
  EXPECT_EQ(analytics.Count("CompletedMission1"), static_cast<std::size_t>((kRides + 11) / 12));
  EXPECT_LE(firebase.events().size(), engine::LocalAnalytics::kKeptEvents);
  EXPECT_EQ(firebase.Count("CompletedMission12"), static_cast<std::size_t>(kRides / 12));
  // An assertion that stops the test, since back() on an empty list would be undefined.
  ASSERT_EQ(device.shares().size(), engine::Device::kKeptShares);
  EXPECT_EQ(device.shares().back().text, "ride " + std::to_string(kRides - 1));
  ASSERT_EQ(services.opened.size(), engine::RecordingDeviceServices::kKeptOpened);
  EXPECT_EQ(services.opened.back(), "https://example.com/" + std::to_string(kRides - 1));
  // Clearing must reset the counts by name and the dropped total too, not just the kept entries.
  analytics.Clear();
  EXPECT_EQ(analytics.Count("GameStarted"), 0u);
  EXPECT_EQ(analytics.dropped(), 0u);
}

}  // namespace
