/*
 * Runs coroutines cooperatively, with one heap record for each started routine. A wait that has to
 * suspend calls SuspendOn, which notes in the record what to resume and when; Step asks WaitOver
 * about the live records and passes the ready ones to Resume, which calls Finish once the root is
 * done or stopped. Finish only marks a record, and Compact removes it later, because stepping_
 * counts the resumes in progress that may still refer to records.
 */
#include "engine/routine.h"

#include <algorithm>
#include <string>

#include "engine/clock.h"
#include "engine/log.h"

namespace engine {

namespace detail {

void SuspendOn(RoutineRecord& record, std::coroutine_handle<> h, WaitKind kind, double seconds,
               bool (*check)(void*), void* context) {
  const Clock& clock = record.scheduler->clock();
  record.current = h;
  record.wait = kind;
  record.waitFrame = clock.frameCount;
  record.check = check;
  record.checkContext = context;
  // A wait of 0.5 seconds begun at time 10 is due at 10.5. The deadline is fixed here, so later
  // frames only compare.
  if (kind == WaitKind::GameTime) record.waitUntil = clock.time + seconds;
  if (kind == WaitKind::RealTime) record.waitUntil = clock.realTime + seconds;
}

}  // namespace detail

namespace {

bool WaitOver(const detail::RoutineRecord& r, const Clock& clock) {
  if (clock.frameCount <= r.waitFrame) return false;  // every wait lasts a frame at least
  switch (r.wait) {
    case detail::WaitKind::None:
    case detail::WaitKind::Frame: return true;
    case detail::WaitKind::GameTime: return clock.time >= r.waitUntil;
    case detail::WaitKind::RealTime: return clock.realTime >= r.waitUntil;
    case detail::WaitKind::Condition: return r.check(r.checkContext);
  }
  return true;
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
  // A sub-routine bound to a local goes with the frame that holds it, so destroying the root is
  // enough.
  for (auto& r : records_)
    if (r->root) r->root.destroy();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
  auto handle = routine.Release();
  // Id 0 means that nothing was started; real ids count up from 1.
  if (!handle) return 0;
  auto record = std::make_unique<detail::RoutineRecord>();
  record->id = nextId_++;
  record->owner = owner;
  record->scheduler = this;
  record->root = handle;
  record->current = handle;
  // Must come before Resume, since the first wait reaches the record through the promise.
  handle.promise().record = record.get();
  auto& ref = *record;
  records_.push_back(std::move(record));
  Resume(ref);
  // Copied before Compact, which frees the record if the routine ended in its first step.
  RoutineId id = ref.id;
  if (stepping_ == 0) Compact();
  return id;
}

void RoutineScheduler::Resume(detail::RoutineRecord& r) {
  ++stepping_;
  // None marks the routine as running, so Stop and StopAll do not destroy a coroutine that is
  // still on the call stack.
  r.wait = detail::WaitKind::None;
  // Enters the innermost sub-routine; when that ends, its final awaiter carries on in the parent
  // within this same call.
  r.current.resume();
  --stepping_;
  auto root = Routine::Handle::from_address(r.root.address());
  if (root.done() || r.stopped) Finish(r);
}

void RoutineScheduler::Finish(detail::RoutineRecord& r) {
  if (r.finished) return;
  auto root = Routine::Handle::from_address(r.root.address());
  // The error lives in the promise, so it is logged before destroy frees the frame.
  if (root.done() && root.promise().error) {
    try {
      std::rethrow_exception(root.promise().error);
    } catch (const std::exception& e) {
      Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
      Log::Error("routine failed");
    }
  }
  // Set before destroy, so that a Stop called by a destructor in the coroutine's frame skips this
  // record.
  r.finished = true;
  r.root.destroy();
  r.root = {};
  r.current = {};
  dirty_ = true;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& r : records_) {
    if (r->id != id || r->finished) continue;
    r->stopped = true;
    // A routine that is running (it stops itself, or a routine it started does) is
    // finished once it suspends: Resume sees the flag.
    if (r->wait != detail::WaitKind::None) Finish(*r);
  }
  if (stepping_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& r : records_) {
    if (r->owner != owner || r->finished) continue;
    r->stopped = true;
    if (r->wait != detail::WaitKind::None) Finish(*r);
  }
  if (stepping_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const auto& r) { return r->id == id && !r->finished && !r->stopped; });
}

std::size_t RoutineScheduler::Count() const {
  return std::count_if(records_.begin(), records_.end(),
                       [](const auto& r) { return !r->finished && !r->stopped; });
}

// Both arguments are only ever lowered, so the caller sets them to infinity first. At time 10 a
// deadline of 10.5 gives 0.5, and an overdue one gives zero or less. After a false return they may
// be partly updated.
bool RoutineScheduler::SecondsUntilDue(double& gameSeconds, double& realSeconds) const {
  for (const auto& r : records_) {
    if (r->finished || r->stopped) continue;
    switch (r->wait) {
      case detail::WaitKind::None:
      case detail::WaitKind::Frame:
      case detail::WaitKind::Condition:
        return false;
      case detail::WaitKind::GameTime:
        gameSeconds = std::min(gameSeconds, r->waitUntil - clock_.time);
        break;
      case detail::WaitKind::RealTime:
        realSeconds = std::min(realSeconds, r->waitUntil - clock_.realTime);
        break;
    }
  }
  return true;
}

std::size_t RoutineScheduler::Step() {
  std::size_t resumed = 0;
  ++stepping_;
  // Routines started during this step already ran their first step; they are at the
  // end of the list and wait at least until the next frame.
  const std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto& r = *records_[i];
    // A routine resumed earlier in this pass may have stopped this one.
    if (r.finished || r.stopped) continue;
    if (!WaitOver(r, clock_)) continue;
    ++resumed;
    Resume(r);
  }
  --stepping_;
  Compact();
  return resumed;
}

void RoutineScheduler::Compact() {
  if (!dirty_) return;
  dirty_ = false;
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [](const auto& r) { return r->finished; }),
                 records_.end());
}

}  // namespace engine
