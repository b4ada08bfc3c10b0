#pragma once
// Weak references between objects and components. A reference to something that has
// been destroyed reads as empty; it never dangles.
#include <cstddef>
#include <memory>

namespace engine {

// Base of everything a WeakRef can point at. The token dies with the owner.
class Lifetime {
public:
  Lifetime() : token_(std::make_shared<bool>(true)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { *token_ = false; }

  const std::shared_ptr<bool>& lifeToken() const { return token_; }
  bool alive() const { return *token_; }

protected:
  // Marks the owner as gone before its destructor runs (deferred destruction).
  void Expire() { *token_ = false; }

private:
  std::shared_ptr<bool> token_;
};

template <class T>
class WeakRef {
public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}  // NOLINT: an empty reference reads naturally as nullptr
  WeakRef(T* target) { reset(target); }  // NOLINT: implicit, like a raw pointer

  template <class U>
  WeakRef(const WeakRef<U>& other) : ptr_(other.ptr_), token_(other.token_) {}  // NOLINT

  void reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? target->lifeToken() : nullptr;
  }

  T* get() const { return (token_ && *token_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  friend bool operator==(const WeakRef& a, const WeakRef& b) { return a.get() == b.get(); }
  friend bool operator==(const WeakRef& a, const T* b) { return a.get() == b; }

private:
  template <class U>
  friend class WeakRef;
  T* ptr_ = nullptr;
  std::shared_ptr<bool> token_;
};

}  // namespace engine
