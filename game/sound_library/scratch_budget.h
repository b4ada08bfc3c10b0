#pragma once
// Bounds the working memory of clips being made at once. A worker asks for the bytes its
// clip's recipe may hold before it starts and gives them back when done; it goes ahead
// only while they fit under the limit beside the clips already in flight. Asks are served
// in the order they were made, so a large clip is not passed over by a stream of small
// ones; a clip larger than the whole limit goes ahead alone.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace game {

class ScratchBudget {
 public:
  explicit ScratchBudget(std::size_t limitBytes) : limit_(limitBytes) {}
  ScratchBudget(const ScratchBudget&) = delete;
  ScratchBudget& operator=(const ScratchBudget&) = delete;

  // Blocks until `bytes` fit and every earlier ask is served, then counts them in flight.
  // False (nothing counted) once Cancel has been called.
  bool Acquire(std::size_t bytes);
  void Release(std::size_t bytes);
  // Wakes every waiting Acquire, which then returns false, as does every later one.
  void Cancel();

  std::size_t Limit() const { return limit_; }
  std::size_t InFlight() const;
  // The most ever in flight at once.
  std::size_t Peak() const;
  // Asks not yet served.
  std::size_t Waiting() const;

 private:
  const std::size_t limit_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::size_t inFlight_ = 0;
  std::size_t peak_ = 0;
  std::uint64_t nextTicket_ = 0;  // handed to each ask in turn
  std::uint64_t serving_ = 0;     // the ask allowed to go next
  bool cancelled_ = false;
};

}  // namespace game
