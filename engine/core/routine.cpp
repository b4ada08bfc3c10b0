/*
 * Suspends and resumes coroutines against a world's clock. Awaiting a wait type stores its kind
 * and its deadline or frame in the promise; Tick compares these with the clock and resumes what is
 * due. The scheduler owns the raw handles it takes from Routine, so each must be destroyed exactly
 * once, by Start, Sweep or the destructor. While Tick runs, stops only set flags and new entries
 * wait in incoming_.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

// Swallowing the exception lets the coroutine reach its final suspend point, so it counts as done
// and is freed like one that returned.
void Routine::promise_type::unhandled_exception() noexcept {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    log::Error(std::string("routine stopped by an exception: ") + e.what());
  } catch (...) {
    log::Error("routine stopped by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

namespace {
const RoutineScheduler::Clock& ClockOf(Routine::Handle h) { return h.promise().scheduler->clock(); }
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::GameTime;
  // With gameTime at 2.0, WaitSeconds(0.5) stores 2.5; the first Tick that finds gameTime at 2.5
  // or later resumes it.
  p.until = ClockOf(h).gameTime + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::RealTime;
  p.until = ClockOf(h).realTime + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::NextFrame;
  p.frame = ClockOf(h).frame;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Until;
  p.frame = ClockOf(h).frame;
  p.condition = condition;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_) e.handle.destroy();
  for (auto& e : incoming_) e.handle.destroy();
}

bool RoutineScheduler::Runnable(const Entry& e) const {
  // The token is tested before owner is touched, since the object may already be freed.
  return !e.stopped && *e.ownerToken && e.owner->activeInHierarchy() && !e.owner->destroying();
}

void RoutineScheduler::Resume(Entry& e) {
  auto& p = e.handle.promise();
  p.wait = WaitKind::None;
  p.condition = nullptr;
  e.handle.resume();
}

void RoutineScheduler::Start(Routine routine, Object& owner, const void* starter) {
  if (!routine.valid()) return;
  Entry e{routine.release(), &owner, owner.lifeToken(), starter};
  e.handle.promise().scheduler = this;
  Resume(e);
  // The first step may finish the routine or deactivate its owner; either way nothing would resume
  // it, so the frame is freed here.
  if (e.handle.done() || !Runnable(e)) {
    e.handle.destroy();
    return;
  }
  (ticking_ ? incoming_ : entries_).push_back(e);
}

bool RoutineScheduler::Ready(const Entry& e) const {
  const auto& p = e.handle.promise();
  switch (p.wait) {
    case WaitKind::GameTime: return clock_.gameTime >= p.until;
    case WaitKind::RealTime: return clock_.realTime >= p.until;
    // A wait made in frame 7 is not ready in frame 7, even if Tick comes later in that frame;
    // frame 8 resumes it.
    case WaitKind::NextFrame: return clock_.frame > p.frame;
    case WaitKind::Until: return clock_.frame > p.frame && (!p.condition || p.condition());
    case WaitKind::None: return true;
  }
  return true;
}

void RoutineScheduler::Tick() {
  ticking_ = true;
  // Index loop: a resumed routine may start others (they go to incoming_).
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!Runnable(e)) {
      e.stopped = true;
      continue;
    }
    WorkScope scope(observer_, Work::Component);
    if (!Ready(e)) continue;
    Entry copy = e;  // entries_ does not grow during the loop, but keep it simple
    Resume(copy);
    if (copy.handle.done()) entries_[i].stopped = true;
  }
  ticking_ = false;
  Sweep();
  // Moved after the sweep, so their second step comes in the next Tick at the earliest.
  for (auto& e : incoming_) entries_.push_back(e);
  incoming_.clear();
}

void RoutineScheduler::Sweep() {
  auto dead = [this](Entry& e) {
    if (!e.stopped && Runnable(e) && !e.handle.done()) return false;
    e.handle.destroy();
    return true;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
}

void RoutineScheduler::StopInactive() {
  if (ticking_) {
    // Destroying here could free the coroutine that is running and shift the entries Tick is
    // indexing, so it only marks them.
    for (auto& e : entries_)
      if (!Runnable(e)) e.stopped = true;
    for (auto& e : incoming_)
      if (!Runnable(e)) e.stopped = true;
    return;
  }
  Sweep();
}

void RoutineScheduler::StopOwnedBy(const Object& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner) e.stopped = true;
  for (auto& e : incoming_)
    if (e.owner == &owner) e.stopped = true;
  if (!ticking_) Sweep();
}

// The starter is only compared, never dereferenced, so its address alone serves as the key.
void RoutineScheduler::StopStartedBy(const void* starter) {
  for (auto& e : entries_)
    if (e.starter == starter) e.stopped = true;
  for (auto& e : incoming_)
    if (e.starter == starter) e.stopped = true;
  if (!ticking_) Sweep();
}

std::size_t RoutineScheduler::count() const {
  std::size_t n = 0;
  for (auto& e : entries_)
    if (Runnable(e) && !e.handle.done()) ++n;
  return n + incoming_.size();
}

}  // namespace engine
