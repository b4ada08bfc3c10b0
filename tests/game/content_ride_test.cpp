#include <gtest/gtest.h>

#include <iostream>
#include <tuple>

#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "tests/game/shipped_content.h"
#include "tests/game/game_fixture.h"

using namespace game::content;
using testing_support::GameTest;

namespace {

using testing_support::Shipped;

// The campaign's size; a level added to the shipped set extends it (the check below
// fails until it does), so no level goes unridden and no case is skipped.
constexpr int kCampaignLevels = 12;

class RideTest : public GameTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST(CampaignTest, RidesEveryShippedLevel) {
  EXPECT_EQ(Shipped().levels.size(), static_cast<std::size_t>(kCampaignLevels));
}

// The autopilot rides every shipped level to its finish within the level's time limit,
// on every vehicle of the garage.
TEST_P(RideTest, AutopilotFinishesTheLevel) {
  const ContentSet& set = Shipped();
  ASSERT_TRUE(set.refused.empty()) << set.refused.front().Text();
  const auto [levelIndex, vehicleIndex] = GetParam();
  const auto level = static_cast<std::size_t>(levelIndex);
  ASSERT_LT(level, set.levels.size());
  const auto& vehicle = set.vehicles[static_cast<std::size_t>(vehicleIndex)];
  ASSERT_TRUE(vehicle);
  const RideReport r = RideLevel(world(), set.levels[level], *vehicle);
  std::cout << vehicle->name << ": " << r.Line() << "\n";
  EXPECT_TRUE(r.finished) << r.Line();
  EXPECT_LE(r.time, set.levels[level].timeLimit);
}

INSTANTIATE_TEST_SUITE_P(Campaign, RideTest, ::testing::Combine(::testing::Range(0, kCampaignLevels), ::testing::Range(0, 7)));

}  // namespace
