/*
 * Admits requests for memory in ticket order under one mutex. Acquire takes a ticket and sleeps
 * until its turn has come and its bytes fit. Release and Cancel change the shared counters and
 * wake all sleepers, since only the one whose turn it is can go on. Each successful Acquire needs
 * a Release of the same size.
 */
#include "game/sound_library/scratch_budget.h"

#include <algorithm>

namespace game {

bool ScratchBudget::Acquire(std::size_t bytes) {
  std::unique_lock<std::mutex> hold(lock_);
  if (cancelled_) return false;
  const std::uint64_t ticket = nextTicket_++;
  // With a limit of 10 and 8 in flight, an ask for 8 followed by one for 1 leaves both waiting:
  // the 1 would fit, but its turn has not come.
  changed_.wait(hold, [&] {
    return cancelled_ || (ticket == serving_ && (inFlight_ == 0 || inFlight_ + bytes <= limit_));
  });
  if (cancelled_) return false;
  ++serving_;
  inFlight_ += bytes;
  peak_ = std::max(peak_, inFlight_);
  hold.unlock();
  changed_.notify_all();  // the next ask may fit too
  return true;
}

void ScratchBudget::Release(std::size_t bytes) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Capped at what is in flight, so the unsigned count stops at 0 instead of wrapping round.
    inFlight_ -= std::min(bytes, inFlight_);
  }
  changed_.notify_all();
}

void ScratchBudget::Cancel() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

std::size_t ScratchBudget::InFlight() const {
  std::lock_guard<std::mutex> hold(lock_);
  return inFlight_;
}

std::size_t ScratchBudget::Peak() const {
  std::lock_guard<std::mutex> hold(lock_);
  return peak_;
}

std::size_t ScratchBudget::Waiting() const {
  std::lock_guard<std::mutex> hold(lock_);
  // Asks that end through Cancel do not advance serving_, so the difference no longer counts
  // waiters after it.
  return cancelled_ ? 0 : static_cast<std::size_t>(nextTicket_ - serving_);
}

}  // namespace game
