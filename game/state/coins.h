#pragma once
// The player's coin total ("TotalCoins"). Every payout, reward and price goes through
// AddCoins, so the total never wraps past the int range; a stored total out of range
// (a negative one left by an older build's overflow) reads as the nearest valid one.
#include <string_view>

#include "engine/store/settings_store.h"

namespace game {

inline constexpr std::string_view kCoinsKey = "TotalCoins";

// total + amount, held within 0 .. the int maximum.
int AddCoins(int total, long long amount);
// The stored total; a value below 0 reads as 0, with one log line per value found.
int ReadCoins(const engine::SettingsStore& store);
// Adds `amount` (negative: a price) to the stored total and returns the new total.
int PayCoins(engine::SettingsStore& store, long long amount);

}  // namespace game
