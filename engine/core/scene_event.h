#pragma once
// A list of no-argument actions bound in a scene to a component's field.
// Code invokes it, adds to it, or replaces it wholesale.
#include <functional>
#include <vector>

namespace engine {

class SceneEvent {
public:
  using Action = std::function<void()>;

  void AddListener(Action action) { actions_.push_back(std::move(action)); }
  void RemoveAllListeners() { actions_.clear(); }
  // Replaces every bound action with this one.
  void Replace(Action action) {
    actions_.clear();
    actions_.push_back(std::move(action));
  }
  // Calls every action in order. Actions may change the list; the call works on a copy.
  void Invoke() const {
    auto copy = actions_;
    for (auto& a : copy)
      if (a) a();
  }
  std::size_t size() const { return actions_.size(); }
  bool empty() const { return actions_.empty(); }

private:
  std::vector<Action> actions_;
};

}  // namespace engine
