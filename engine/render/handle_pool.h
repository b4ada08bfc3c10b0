#pragma once
// Slot table behind MeshHandle / TextureHandle: freed slots are reused with a new
// generation. Internal to the render module (both devices use it).
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

template <typename HandleT, typename T>
class HandlePool {
 public:
  HandleT Add(T value) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.used = true;
    ++count_;
    return HandleT{index, slot.generation};
  }

  // nullptr for the null handle, a destroyed resource or a handle from elsewhere.
  T* Get(HandleT handle) {
    if (handle.IsNull() || handle.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[handle.index];
    if (!slot.used || slot.generation != handle.generation) return nullptr;
    return &slot.value;
  }
  const T* Get(HandleT handle) const { return const_cast<HandlePool*>(this)->Get(handle); }

  std::optional<T> Remove(HandleT handle) {
    T* value = Get(handle);
    if (value == nullptr) return std::nullopt;
    Slot& slot = slots_[handle.index];
    std::optional<T> out(std::move(*value));
    slot.value = T{};
    slot.used = false;
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(handle.index);
    --count_;
    return out;
  }

  std::size_t Count() const { return count_; }

  template <typename F>
  void ForEach(F&& f) {
    for (Slot& slot : slots_)
      if (slot.used) f(slot.value);
  }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t count_ = 0;
};

}  // namespace engine
