// The lifetime guard: how an asynchronous completion knows that whoever asked for it is still
// there. The owner (a component or a service) holds one `Lifetime`; a continuation captures a
// `LifetimeGuard` from it and checks the guard before it touches the owner. The lifetime ends
// when the owner calls End (a component in OnDestroy) or is destroyed, whichever comes first.
//
// Threads: guards may be copied, carried and dropped on any thread (a network's report thread,
// a worker posting to the dispatcher); they are checked, and the lifetime ended, on the main
// thread only, so a check never races with the end.
#pragma once

#include <memory>
#include <utility>

namespace engine {

class LifetimeGuard {
 public:
  LifetimeGuard() = default;  // guards nothing: reads as ended
  // Main thread: the owner's lifetime still lasts.
  explicit operator bool() const { return alive_ && *alive_; }

 private:
  friend class Lifetime;
  explicit LifetimeGuard(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
  std::shared_ptr<const bool> alive_;
};

class Lifetime {
 public:
  Lifetime() = default;
  ~Lifetime() { End(); }
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // A guard that reads true until End. After End a new guard reads false at once.
  LifetimeGuard Guard() {
    if (!alive_ && !ended_) alive_ = std::make_shared<bool>(true);
    return LifetimeGuard(alive_);
  }
  // `step`, to run only while this lifetime lasts: the result checks the guard, then calls it.
  template <class Step>
  auto Guarded(Step step) {
    return [guard = Guard(), step = std::move(step)](auto&&... args) mutable {
      if (guard) step(std::forward<decltype(args)>(args)...);
    };
  }
  // Main thread: every guard taken so far reads false from now on.
  void End() {
    ended_ = true;
    if (alive_) *alive_ = false;
    alive_.reset();
  }
  bool ended() const { return ended_; }

 private:
  std::shared_ptr<bool> alive_;  // made at the first guard: an owner nobody waits on costs nothing
  bool ended_ = false;
};

}  // namespace engine
