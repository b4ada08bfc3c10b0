#pragma once
// The thread a mobile SDK calls the game back on. The desktop stand-ins hand each
// callback that is due to this thread; by default the frame loop waits until the
// batch has run, so callbacks arrive at an exact frame (tests, scripts) while still
// running on another thread, as on the phone. With waitForDelivery off the frame loop
// goes on at once and the callbacks run whenever the thread gets to them.
// The browser build has no threads: there the calls run at once, inside Run.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class CallbackThread {
public:
  CallbackThread();
  // Joins the thread; calls not yet run are dropped.
  ~CallbackThread();
  CallbackThread(const CallbackThread&) = delete;
  CallbackThread& operator=(const CallbackThread&) = delete;

  // Runs the calls on the thread, in order (from the frame loop).
  void Run(std::vector<std::function<void()>> calls);
  // Waits until every call handed over so far has run.
  void Drain();
  // True on the callback thread itself.
  bool OnThread() const;

  bool waitForDelivery = true;

private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::function<void()>> calls_;
  bool running_ = false;  // a call is being run
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
