// Main-thread dispatcher: any thread posts steps, the engine drains them once per
// frame (frame step 8) in posting order. Steps posted while draining run next frame.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Dispatcher {
 public:
  using Step = std::function<void()>;

  void Post(Step step);
  // Runs the steps posted before this call, in order. An error thrown by a step
  // is logged and the remaining steps still run.
  void Drain();
  bool Empty() const;

  // Called after every Post, on the posting thread: a host that sleeps between frames wakes
  // its loop with it. Set before any other thread posts; null: nothing is called.
  using WakeHook = void (*)();
  void SetWakeHook(WakeHook wake) { wake_.store(wake, std::memory_order_release); }

 private:
  std::atomic<WakeHook> wake_{nullptr};
  mutable std::mutex mutex_;
  std::vector<Step> pending_;
  std::vector<Step> running_;  // kept to reuse its capacity between frames
};

}  // namespace engine
