/*
 * Checks that calls given to a callback thread run away from the caller, in order when Run waits
 * for them, and that Drain does the waiting when Run does not.
 */
#include "engine/platform/callback_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CallbackThread, RunsCallsOnItsOwnThreadInOrderAndWaitsForThem) {
  engine::CallbackThread thread;
  std::vector<int> order;  // written on the callback thread, read after Run returns
  std::thread::id seen;
  thread.Run({[&] { seen = std::this_thread::get_id(); order.push_back(1); }, [&] { order.push_back(2); }});
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_NE(seen, std::this_thread::get_id());
}

TEST(CallbackThread, WithoutWaitingTheCallerGoesOnAndDrainCatchesUp) {
  engine::CallbackThread thread;
  thread.waitForDelivery = false;
  // Atomic because the callback thread increments it while this thread may still be posting.
  std::atomic<int> count{0};
  for (int i = 0; i < 100; ++i) thread.Run({[&] { count.fetch_add(1); }});
  thread.Drain();
  EXPECT_EQ(count.load(), 100);
}

}  // namespace
