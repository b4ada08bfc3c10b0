#pragma once
// Ownership of a registration with the world: a hook (World::AddHook) or a service
// (World::Provide). The registration lasts as long as its handle; destroying or
// resetting the handle withdraws it. A handle that outlives its world does nothing.
#include <functional>
#include <memory>

namespace engine {

class Registration {
public:
  Registration() = default;
  explicit Registration(std::function<void()> withdraw, std::weak_ptr<void> owner)
      : withdraw_(std::move(withdraw)), owner_(std::move(owner)) {}
  Registration(Registration&& other) noexcept { *this = std::move(other); }
  Registration& operator=(Registration&& other) noexcept {
    if (this != &other) {
      reset();
      withdraw_ = std::move(other.withdraw_);
      owner_ = std::move(other.owner_);
      other.withdraw_ = nullptr;
      other.owner_.reset();
    }
    return *this;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() { reset(); }

  // Withdraws now.
  void reset() {
    if (withdraw_ && !owner_.expired()) withdraw_();
    withdraw_ = nullptr;
    owner_.reset();
  }
  // Still registered with a living world.
  explicit operator bool() const { return withdraw_ && !owner_.expired(); }

private:
  std::function<void()> withdraw_;
  std::weak_ptr<void> owner_;  // the registration's entry, owned by the world
};

using HookHandle = Registration;
using ServiceHandle = Registration;

}  // namespace engine
