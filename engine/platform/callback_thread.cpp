/*
 * Runs batches of calls in order, either inline in the browser build or on one worker thread fed
 * by a queue. In the threaded build mutex_ guards calls_, running_ and stop_; wake_ signals new
 * calls or shutdown, and done_ signals an empty queue with nothing running.
 */
#include "engine/platform/callback_thread.h"

namespace engine {

#ifdef __EMSCRIPTEN__

CallbackThread::CallbackThread() = default;
CallbackThread::~CallbackThread() = default;

// Each call runs now, on the frame loop's thread; while it runs it counts as on the
// callback thread (what the callers check).
void CallbackThread::Run(std::vector<std::function<void()>> calls) {
  for (auto& c : calls) {
    // Restoring the previous value keeps running_ true for the rest of an outer call after a
    // nested Run.
    const bool outer = running_;
    running_ = true;
    c();
    running_ = outer;
  }
}

void CallbackThread::Drain() {}
bool CallbackThread::OnThread() const { return running_; }

#else

bool CallbackThread::OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

// thread_ is declared last, so the mutex, queue and flags exist before Loop uses them.
CallbackThread::CallbackThread() : thread_([this] { Loop(); }) {}

CallbackThread::~CallbackThread() {
  {
    // A call already running still finishes, because join waits for it.
    std::lock_guard lock(mutex_);
    stop_ = true;
    calls_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void CallbackThread::Run(std::vector<std::function<void()>> calls) {
  if (calls.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& c : calls) calls_.push_back(std::move(c));
  }
  wake_.notify_all();
  if (waitForDelivery) Drain();
}

void CallbackThread::Drain() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return calls_.empty() && !running_; });
}

void CallbackThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !calls_.empty(); });
    if (stop_) return;
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    // Set before unlocking, so Drain can't take the emptied queue for finished work while the last
    // call runs.
    running_ = true;
    lock.unlock();
    call();
    lock.lock();
    running_ = false;
    if (calls_.empty()) done_.notify_all();
  }
}

#endif  // __EMSCRIPTEN__

}  // namespace engine
