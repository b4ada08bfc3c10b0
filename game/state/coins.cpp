#include "game/state/coins.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"

namespace game {

int AddCoins(int total, long long amount) {
  constexpr long long kMax = std::numeric_limits<int>::max();
  // Both operands fit in 32 bits here, so the sum cannot overflow 64.
  const long long clampedAmount = std::clamp(amount, -2 * kMax, 2 * kMax);
  return static_cast<int>(std::clamp(static_cast<long long>(total) + clampedAmount, 0LL, kMax));
}

int ReadCoins(const engine::SettingsStore& store) {
  const int stored = store.GetInt(kCoinsKey);
  if (stored >= 0) return stored;
  // Said once per store and value: the coin labels read the total every second.
  static const engine::SettingsStore* loggedStore = nullptr;
  static int loggedValue = 0;
  if (loggedStore != &store || loggedValue != stored) {
    loggedStore = &store;
    loggedValue = stored;
    engine::log::Warning(std::string(kCoinsKey) + " holds " + std::to_string(stored) +
                         ", below 0; read as 0");
  }
  return 0;
}

int PayCoins(engine::SettingsStore& store, long long amount) {
  const int total = AddCoins(ReadCoins(store), amount);
  store.SetInt(kCoinsKey, total);
  return total;
}

}  // namespace game
