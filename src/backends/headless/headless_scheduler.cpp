/*
 * Runs queued steps on a clock that moves only when Advance is called, and keeps the call logs of
 * the scripted services. After stamps each step with a due time and a sequence number; Advance
 * takes out the due ones under the lock and runs them without it, so a step may call After or Now.
 */
#include "backends/headless/headless_scheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/log.h"

namespace backends::headless {

void HeadlessScheduler::After(double delaySeconds, Step step) {
  if (std::isinf(delaySeconds) || std::isnan(delaySeconds)) return;
  std::lock_guard lock(mutex_);
  // A negative delay counts as zero. Even then the step waits for an Advance.
  pending_.push_back({now_ + std::max(0.0, delaySeconds), nextSeq_++, std::move(step)});
}

void HeadlessScheduler::Advance(double realDelta) {
  std::vector<Entry> due;
  {
    std::lock_guard lock(mutex_);
    now_ += std::max(0.0, realDelta);
    // Steps not yet due stay in front and the due ones gather at the tail to be moved out. A step
    // queued at 1.0 with delay 0.5 is due at 1.5 and runs once now_ is exactly 1.5.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [&](const Entry& e) { return e.due > now_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
  }
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    // std::sort does not keep the order of equal elements, so the sequence number settles ties and
    // keeps runs repeatable.
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& entry : due) {
    // Due steps have already left pending_, so an exception that escaped here would lose all those
    // after it. While they run, Now gives the end of the whole advance, not the step's own due
    // time.
    try {
      entry.step();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("headless service step failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("headless service step failed");
    }
  }
}

double HeadlessScheduler::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::size_t HeadlessScheduler::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void CallLog::Add(std::string op, std::string detail) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::move(op), std::move(detail)});
}

std::vector<ServiceCall> CallLog::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::size_t CallLog::Count(const std::string& op) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                [&](const ServiceCall& c) { return c.op == op; }));
}

void CallLog::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace backends::headless
