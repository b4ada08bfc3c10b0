#include "game/sound_library/scratch_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

using game::ScratchBudget;

// Workers asking for mixed sizes: what is in flight never passes the limit, except a
// clip larger than the limit, which only ever runs alone.
TEST(ScratchBudget, NeverLetsMoreThanTheLimitBeInFlight) {
  constexpr std::size_t kLimit = 10;
  ScratchBudget budget(kLimit);
  std::atomic<std::size_t> inFlight{0}, worst{0};
  std::atomic<int> oversizeWithOthers{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i) {
        const std::size_t bytes = (w * 7 + i * 3) % 13 == 0 ? 14 : static_cast<std::size_t>(1 + (w + i) % 8);
        ASSERT_TRUE(budget.Acquire(bytes));
        const std::size_t now = inFlight.fetch_add(bytes) + bytes;
        if (bytes > kLimit && now != bytes) ++oversizeWithOthers;
        if (bytes <= kLimit) {
          std::size_t seen = worst.load();
          while (now > seen && !worst.compare_exchange_weak(seen, now)) {
          }
        }
        std::this_thread::yield();
        inFlight.fetch_sub(bytes);
        budget.Release(bytes);
      }
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_LE(worst.load(), kLimit);
  EXPECT_EQ(oversizeWithOthers.load(), 0);
  EXPECT_EQ(budget.InFlight(), 0u);
  EXPECT_LE(budget.Peak(), 14u);
}

// Asks are served in order: a large ask waiting for room is not passed over by a small
// one made after it, even though the small one would fit now (and, beside the large
// one, fits only once that is done).
TEST(ScratchBudget, ServesAsksInTheOrderTheyWereMade) {
  ScratchBudget budget(10);
  ASSERT_TRUE(budget.Acquire(4));
  std::atomic<int> order{0}, bigAt{-1}, smallAt{-1};
  std::thread big([&] {
    ASSERT_TRUE(budget.Acquire(8));
    bigAt = order++;
    budget.Release(8);
  });
  while (budget.Waiting() < 1) std::this_thread::yield();
  std::thread small([&] {
    ASSERT_TRUE(budget.Acquire(3));
    smallAt = order++;
    budget.Release(3);
  });
  while (budget.Waiting() < 2) std::this_thread::yield();
  EXPECT_EQ(smallAt.load(), -1) << "the small ask went ahead of the large one";
  budget.Release(4);
  big.join();
  small.join();
  EXPECT_EQ(bigAt.load(), 0);
  EXPECT_EQ(smallAt.load(), 1);
}

// Stopping wakes an ask that waits for room; later asks are refused at once.
TEST(ScratchBudget, CancelWakesWaitersAndRefusesLaterAsks) {
  ScratchBudget budget(10);
  ASSERT_TRUE(budget.Acquire(10));
  std::atomic<int> refused{0};
  std::thread waiter([&] {
    if (!budget.Acquire(5)) ++refused;
  });
  budget.Cancel();
  waiter.join();
  EXPECT_EQ(refused.load(), 1);
  EXPECT_FALSE(budget.Acquire(1));
  EXPECT_EQ(budget.InFlight(), 10u);
}

}  // namespace
