#pragma once
// The frame-loop queue: work handed over from an SDK's callback thread runs on the
// game's main loop at the start of the next frame, in the order it was queued. Enqueue
// may be called from any thread; everything else belongs to the frame loop.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/hook_handle.h"

namespace engine {

class World;

class FrameLoopQueue {
public:
  // Remembers the calling thread as the frame loop and drains the queue in a
  // FrameStart hook of the world.
  void Attach(World& world);

  void Enqueue(std::function<void()> work);
  // Runs what was queued before this call; work queued meanwhile waits a frame.
  void RunPending();
  std::size_t pending() const;
  // True on the thread that attached the queue (or on any thread before that).
  bool OnFrameLoop() const;

private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> work_;
  std::thread::id loop_;
  HookHandle hook_;
};

}  // namespace engine
