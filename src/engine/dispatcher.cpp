/*
 * Passes steps from posting threads to the draining thread through a mutex-guarded queue.
 */
#include "engine/dispatcher.h"

#include <exception>
#include <string>

#include "engine/log.h"

namespace engine {

void Dispatcher::Post(Step step) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(step));
  }
  if (WakeHook wake = wake_.load(std::memory_order_acquire)) wake();
}

bool Dispatcher::Empty() const {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

void Dispatcher::Drain() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    // The swap lets steps run with the mutex released, so a step can Post without deadlock; its
    // addition waits in pending_.
    running_.swap(pending_);
  }
  for (auto& step : running_) {
    try {
      step();
    } catch (const std::exception& e) {
      Log::Error(std::string("dispatched step failed: ") + e.what());
    } catch (...) {
      Log::Error("dispatched step failed");
    }
  }
  running_.clear();
}

}  // namespace engine
