#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine Blink(Object& lamp) { for (;;) { lamp.SetActive(!lamp.activeSelf()); co_await WaitSeconds(0.5); } }
//   component.StartRoutine(Blink(lamp));
//
// Creating a Routine runs nothing; StartRoutine runs its first step at once, inside the
// call. Later steps resume after a wait of game time (WaitSeconds: frozen while the time
// scale is 0), of real time (WaitRealSeconds), one frame (NextFrame) or until a condition
// holds (WaitUntil, tested once a frame). A routine belongs to the object whose component
// started it and is dropped when that object is deactivated or destroyed. Parameters are
// copied into the routine only when taken by value: never take references that may die.
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/work_observer.h"

namespace engine {

class RoutineScheduler;
class Object;

enum class WaitKind { None, GameTime, RealTime, NextFrame, Until };

class Routine {
public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0.0;       // seconds on the clock the wait uses
    long long frame = 0;      // frame number the wait was made in
    std::function<bool()> condition;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

private:
  Handle handle_;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Runs the routines of one world. The world drives it once a frame.
class RoutineScheduler {
public:
  struct Clock {
    double gameTime = 0.0;
    double realTime = 0.0;
    long long frame = 0;
  };

  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now; keeps the routine if it is waiting.
  // `starter` identifies the component that started it (for StopStartedBy).
  void Start(Routine routine, Object& owner, const void* starter = nullptr);
  // Resumes every routine whose wait is over (each at most once per call).
  void Tick();
  // Drops the routines of this object and of objects that are no longer active.
  void StopInactive();
  void StopOwnedBy(const Object& owner);
  void StopStartedBy(const void* starter);
  std::size_t count() const;
  const Clock& clock() const { return clock_; }
  // Told around each step and wait condition Tick runs (see WorkObserver).
  void SetWorkObserver(WorkObserver* observer) { observer_ = observer; }

private:
  struct Entry {
    Routine::Handle handle;
    Object* owner;
    std::shared_ptr<bool> ownerToken;
    const void* starter = nullptr;
    bool stopped = false;
  };
  bool Ready(const Entry& e) const;
  bool Runnable(const Entry& e) const;
  void Resume(Entry& e);
  void Sweep();

  const Clock& clock_;
  std::vector<Entry> entries_;
  std::vector<Entry> incoming_;  // started while Tick runs
  bool ticking_ = false;
  WorkObserver* observer_ = nullptr;
};

}  // namespace engine
