#pragma once
// Whether the player is with the game: the window has focus and is not minimised (on a
// phone: the app is in the foreground). The runner reports changes; whatever must react
// when the player leaves (flush the store, pause a ride) subscribes. Listeners hear only
// real changes, in the order they subscribed, and may subscribe or leave while called.
#include <functional>
#include <map>

namespace engine {

class AppLifecycle {
public:
  // focused == false: the player left (focus lost, window minimised, app in the background).
  using Listener = std::function<void(bool focused)>;

  bool focused() const { return focused_; }
  void SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    auto listeners = listeners_;  // a listener may add or remove listeners
    for (auto& [id, fn] : listeners)
      if (listeners_.count(id)) fn(focused);
  }

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    int id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
  }
  void RemoveListener(int id) { listeners_.erase(id); }

private:
  bool focused_ = true;
  std::map<int, Listener> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
