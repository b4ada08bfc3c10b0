#pragma once
// A list of actions taking one value (a slider's new value, a scroll position).
#include <functional>
#include <vector>

namespace engine {

template <class T>
class ValueEvent {
public:
  using Action = std::function<void(T)>;
  void AddListener(Action action) { actions_.push_back(std::move(action)); }
  void RemoveAllListeners() { actions_.clear(); }
  void Invoke(T value) const {
    auto copy = actions_;
    for (auto& a : copy)
      if (a) a(value);
  }
  std::size_t size() const { return actions_.size(); }

private:
  std::vector<Action> actions_;
};

}  // namespace engine
