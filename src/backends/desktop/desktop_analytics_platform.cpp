/*
 * Each dependency check is a handshake over three states. Its worker sleeps while the check is
 * Waiting, until either the step posted to the dispatcher releases it or Shutdown abandons it;
 * both change the state only if it is still Waiting, so the first one wins. The platform's mutex_
 * covers the outcome, the list of checks and the shutdown flag, while each check's own mutex
 * covers its state.
 */
#include "backends/desktop/desktop_analytics_platform.h"

#include <condition_variable>
#include <utility>

namespace backends::desktop {

struct DesktopAnalyticsPlatform::Check {
  engine::TaskSource<engine::DependencyStatus> source;
  engine::DependencyStatus status = engine::DependencyStatus::Available;
  std::mutex mutex;
  std::condition_variable wake;
  enum class State { Waiting, Released, Abandoned } state = State::Waiting;
  std::thread worker;
};

DesktopAnalyticsPlatform::DesktopAnalyticsPlatform(engine::Dispatcher& dispatcher,
                                                   engine::DependencyStatus outcome)
    : dispatcher_(dispatcher), outcome_(outcome) {}

DesktopAnalyticsPlatform::~DesktopAnalyticsPlatform() { Shutdown(); }

void DesktopAnalyticsPlatform::Shutdown() {
  std::vector<std::shared_ptr<Check>> checks;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    // Taking the list out lets the joins run without mutex_, and leaves a second Shutdown nothing
    // to join again.
    checks.swap(checks_);
  }
  for (auto& check : checks) {
    {
      std::lock_guard lock(check->mutex);
      // A check already Released keeps its state, so the join below also waits for its
      // continuations.
      if (check->state == Check::State::Waiting) check->state = Check::State::Abandoned;
    }
    check->wake.notify_one();
    check->worker.join();
  }
}

engine::Task<engine::DependencyStatus> DesktopAnalyticsPlatform::CheckAndFixDependencies() {
  auto check = std::make_shared<Check>();
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return check->source.GetTask();  // never completes
    check->status = outcome_;
    // Finished checks stay listed too, since their threads are joined only by Shutdown.
    checks_.push_back(check);
  }
  engine::Task<engine::DependencyStatus> task = check->source.GetTask();
  // The worker holds a plain pointer: the check lives in checks_ until the worker is joined.
  Check* raw = check.get();
  check->worker = std::thread([raw] {
    std::unique_lock lock(raw->mutex);
    raw->wake.wait(lock, [raw] { return raw->state != Check::State::Waiting; });
    if (raw->state == Check::State::Abandoned) return;
    const engine::DependencyStatus status = raw->status;
    lock.unlock();
    raw->source.SetResult(status);  // continuations run here, on the worker
  });
  // The step may run after Shutdown has dropped the check; the weak pointer then yields nothing.
  dispatcher_.Post([weak = std::weak_ptr<Check>(check)] {
    auto check = weak.lock();
    if (!check) return;
    {
      std::lock_guard lock(check->mutex);
      if (check->state == Check::State::Waiting) check->state = Check::State::Released;
    }
    check->wake.notify_one();
  });
  return task;
}

void DesktopAnalyticsPlatform::ObtainDefaultApp() { defaultApp_ = true; }

void DesktopAnalyticsPlatform::SetLogLevel(engine::PlatformLogLevel level) { logLevel_ = level; }

void DesktopAnalyticsPlatform::SetDependencyOutcome(engine::DependencyStatus status) {
  std::lock_guard lock(mutex_);
  outcome_ = status;
}

}  // namespace backends::desktop
