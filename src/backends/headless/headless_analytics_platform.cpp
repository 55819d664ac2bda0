/*
 * Hands each dependency check from a waiting worker thread to whoever releases it.
 * CheckAndFixDependencies queues a Check, starts its worker and schedules an answer. The
 * scheduler's callback and WaitForCompletion both go through Answer, which takes the check off the
 * queue, sets its status and wakes the worker to complete the task. mutex_ guards the queue and
 * the scripted outcome, while each Check guards its own state.
 */
#include "backends/headless/headless_analytics_platform.h"

#include <condition_variable>
#include <thread>
#include <utility>

#include "engine/worker.h"

namespace backends::headless {

struct HeadlessAnalyticsPlatform::Check {
  engine::TaskSource<engine::DependencyStatus> source;
  std::mutex mutex;
  std::condition_variable wake;
  enum class State { Waiting, Answered, Abandoned } state = State::Waiting;
  engine::DependencyStatus status = engine::DependencyStatus::Available;
  std::thread worker;
};

HeadlessAnalyticsPlatform::~HeadlessAnalyticsPlatform() {
  std::vector<std::shared_ptr<Check>> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(pending_);
  }
  for (auto& check : pending) {
    {
      std::lock_guard lock(check->mutex);
      // The worker returns on this state without setting a result; it must still be joined, since
      // destroying a joinable std::thread ends the program.
      check->state = Check::State::Abandoned;
    }
    check->wake.notify_one();
    if (check->worker.joinable()) check->worker.join();
  }
}

engine::Task<engine::DependencyStatus> HeadlessAnalyticsPlatform::CheckAndFixDependencies() {
  calls_.Add("CheckAndFixDependencies");
  auto check = std::make_shared<Check>();
  // Without threads (the browser build) the answer completes the check on the releasing thread.
  if (engine::Worker::ThreadsAvailable())
    check->worker = std::thread([check] {
      std::unique_lock lock(check->mutex);
      // The predicate also covers an answer given before the worker gets here, whose notify would
      // otherwise be lost.
      check->wake.wait(lock, [&] { return check->state != Check::State::Waiting; });
      if (check->state == Check::State::Abandoned) return;
      const engine::DependencyStatus status = check->status;
      lock.unlock();
      check->source.SetResult(status);
    });
  double delay;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(check);
    delay = delay_;
  }
  // Held weakly, so once the check is answered or the platform destroyed, the callback finds
  // nothing and leaves `this` alone.
  std::weak_ptr<Check> weak = check;
  scheduler_.After(delay, [this, weak] {
    if (auto check = weak.lock()) Answer(check);
  });
  return check->source.GetTask();
}

void HeadlessAnalyticsPlatform::SetLogLevel(engine::PlatformLogLevel level) {
  calls_.Add("SetLogLevel", std::to_string(static_cast<int>(level)));
}

// The status is read when a check is answered, so it also reaches checks already waiting; the
// delay is read when a check starts.
void HeadlessAnalyticsPlatform::SetDependencyOutcome(engine::DependencyStatus status,
                                                     double delaySeconds) {
  std::lock_guard lock(mutex_);
  outcome_ = status;
  delay_ = delaySeconds;
}

void HeadlessAnalyticsPlatform::Answer(const std::shared_ptr<Check>& check) {
  engine::DependencyStatus status;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(pending_.begin(), pending_.end(), check);
    if (it == pending_.end()) return;  // answered already
    pending_.erase(it);
    status = outcome_;
  }
  {
    std::lock_guard lock(check->mutex);
    check->status = status;
    check->state = Check::State::Answered;
  }
  if (!check->worker.joinable()) {
    check->source.SetResult(status);
    return;
  }
  // mutex_ is free by now, so a continuation on the worker may start another check; the join waits
  // for it to finish.
  check->wake.notify_one();
  check->worker.join();
}

std::size_t HeadlessAnalyticsPlatform::WaitForCompletion() {
  std::vector<std::shared_ptr<Check>> pending;
  {
    std::lock_guard lock(mutex_);
    // A copy, because Answer locks mutex_ and erases from pending_. Checks started by a
    // continuation are not in it and stay pending.
    pending = pending_;
  }
  for (auto& check : pending) Answer(check);
  return pending.size();
}

}  // namespace backends::headless
