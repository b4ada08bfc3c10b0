/*
 * Checks that a queue attached to a world runs posted work on the thread that runs the frames. One
 * test posts from several threads while frames run, the other posts from inside running work.
 */
#include "engine/ads/frame_loop_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/world.h"

namespace {

TEST(FrameLoopQueue, WorkFromOtherThreadsRunsOnTheLoopInOrderAtTheNextFrame) {
  engine::World world;
  engine::FrameLoopQueue queue;
  queue.Attach(world);
  std::vector<int> ran;  // touched only on the loop
  std::vector<std::thread> threads;
  static constexpr int kThreads = 4, kEach = 200;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        queue.Enqueue([&ran, &queue, t, i] {
          EXPECT_TRUE(queue.OnFrameLoop());
          // Packs thread and index into one number: item 5 of thread 2 is 2 * 200 + 5 = 405, and
          // 405 / 200 gives back 2.
          ran.push_back(t * kEach + i);
        });
    });
  // The loop keeps running frames while the threads post.
  for (int f = 0; f < 50; ++f) world.Frame(1.0 / 60);
  for (auto& th : threads) th.join();
  // After the joins nothing more is posted, so this one frame empties the queue and the size below
  // is exact.
  world.Frame(1.0 / 60);
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kEach));
  // Each thread's work keeps its order.
  for (int t = 0; t < kThreads; ++t) {
    // Below the smallest value, 0, so that the first item of thread 0 passes too.
    int last = -1;
    for (int v : ran)
      if (v / kEach == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
}

TEST(FrameLoopQueue, WorkQueuedWhileDrainingWaitsForTheNextFrame) {
  engine::World world;
  engine::FrameLoopQueue queue;
  queue.Attach(world);
  int first = 0, second = 0;
  queue.Enqueue([&] {
    ++first;
    queue.Enqueue([&] { ++second; });
  });
  world.Frame(1.0 / 60);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  world.Frame(1.0 / 60);
  EXPECT_EQ(second, 1);
  // Asked from a thread that does not run the frames, the queue has to answer false.
  std::thread other([&] { EXPECT_FALSE(queue.OnFrameLoop()); });
  other.join();
}

}  // namespace
