// The lifetime guard: how an asynchronous completion knows that whoever asked for it is still
// there. The owner (a component or a service) holds one `Lifetime`; a continuation captures a
// `LifetimeGuard` from it and checks the guard before it touches the owner. The lifetime ends
// when the owner calls End (a component in OnDestroy) or is destroyed, whichever comes first.
//
//   dispatcher.Post([guard = life_.Guard(), this] { if (guard) OnLoaded(); });
//
// Threads: a guard may be taken, copied, carried and dropped on any thread (a network's report
// thread posting to the dispatcher); it is checked, and the lifetime ended, on the main thread
// only, so a check never races with the end. (Routines need none of this: the engine stops a
// component's routines when it goes.)
#pragma once

#include <memory>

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

  // Any thread: a guard that reads true until End.
  LifetimeGuard Guard() const { return LifetimeGuard(alive_); }
  // Main thread: every guard reads false from now on.
  void End() { *alive_ = false; }
  bool ended() const { return !*alive_; }

 private:
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
