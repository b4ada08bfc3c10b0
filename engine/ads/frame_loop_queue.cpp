/*
 * Passes work between threads through a mutex-guarded vector, which the hook added by Attach
 * empties on the frame loop.
 */
#include "engine/ads/frame_loop_queue.h"

#include "engine/core/world.h"

namespace engine {

void FrameLoopQueue::Attach(World& world) {
  {
    std::lock_guard lock(mutex_);
    loop_ = std::this_thread::get_id();
  }
  hook_ = world.AddHook(Phase::FrameStart, HookOrder::FrameLoopQueue, [this](double) { RunPending(); });
}

void FrameLoopQueue::Enqueue(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  work_.push_back(std::move(work));
}

void FrameLoopQueue::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock and calling after it is released lets a work item call Enqueue,
    // which takes the same non-recursive mutex, without deadlocking.
    batch.swap(work_);
  }
  for (auto& w : batch)
    if (w) w();
}

std::size_t FrameLoopQueue::pending() const {
  std::lock_guard lock(mutex_);
  return work_.size();
}

bool FrameLoopQueue::OnFrameLoop() const {
  std::lock_guard lock(mutex_);
  return loop_ == std::thread::id() || loop_ == std::this_thread::get_id();
}

}  // namespace engine
