// The coin total never wraps: every payer adds through one saturating step, and a total
// left out of range by an older build reads as the nearest valid one.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "game/state/coins.h"

namespace game {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();

TEST(Coins, AdditionsSaturateAtTheIntRange) {
  struct Case {
    int total;
    long long amount;
    int expected;
  };
  const Case cases[] = {
      {2147483600, 350, kMax},        // a level's payout on a full purse
      {kMax, kMax, kMax},             // a doubled reward on top
      {kMax - 100, 100, kMax},        // exactly full
      {500, -200, 300},               // a price
      {100, -500, 0},                 // never below 0
      {0, std::numeric_limits<long long>::max(), kMax},
      {kMax, std::numeric_limits<long long>::min(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AddCoins(c.total, c.amount), c.expected) << c.total << " + " << c.amount;
}

TEST(Coins, ANegativeStoredTotalReadsAsZeroWithOneLine) {
  auto store = engine::SettingsStore::InMemory();
  std::vector<std::string> lines;
  const int id = engine::log::AddListener([&](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
  engine::log::SetQuiet(true);
  store->SetInt("TotalCoins", -2147483346);  // what the unchecked addition used to store
  EXPECT_EQ(ReadCoins(*store), 0);
  EXPECT_EQ(ReadCoins(*store), 0);
  EXPECT_EQ(PayCoins(*store, 350), 350);
  EXPECT_EQ(store->GetInt("TotalCoins"), 350);
  store->SetInt("TotalCoins", 2147483600);
  EXPECT_EQ(PayCoins(*store, 350), kMax);
  EXPECT_EQ(store->GetInt("TotalCoins"), kMax);
  engine::log::RemoveListener(id);
  engine::log::SetQuiet(false);
  int said = 0;
  for (const auto& l : lines) said += l == "TotalCoins holds -2147483346, below 0; read as 0";
  EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace game
