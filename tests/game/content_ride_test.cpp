#include <gtest/gtest.h>

#include <iostream>

#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "tests/game/game_fixture.h"

using namespace game::content;
using testing_support::GameTest;

namespace {

const ContentSet& Shipped() {
  static const ContentSet set = LoadContent({});
  return set;
}

class RideTest : public GameTest, public ::testing::WithParamInterface<int> {};

// The autopilot rides every shipped level to its finish within the level's time limit.
TEST_P(RideTest, AutopilotFinishesTheLevel) {
  const ContentSet& set = Shipped();
  ASSERT_TRUE(set.refused.empty()) << set.refused.front().Text();
  const auto index = static_cast<std::size_t>(GetParam());
  if (index >= set.levels.size()) GTEST_SKIP() << "no level " << index;
  const RideReport r = RideLevel(world(), set.levels[index], *set.vehicles[0]);
  std::cout << r.Line() << "\n";
  EXPECT_TRUE(r.finished) << r.Line();
}

INSTANTIATE_TEST_SUITE_P(Campaign, RideTest, ::testing::Range(0, 16));

}  // namespace
