// Routines: C++20 coroutines that run on a component, one step per frame or after
// a wait. A routine is lazy: Component::StartRoutine runs it at once up to its first
// wait; after that the engine resumes it in frame step 5 once its wait is over.
//
//   Routine Blink(Image& image) {
//     while (true) {
//       co_await WaitForSeconds(0.5f);          // game time, at least one frame
//       image.color.a = 1 - image.color.a;
//     }
//   }
//
// Waits: NextFrame(), WaitForSeconds(s) (game clock: stands still at time scale 0),
// WaitForRealSeconds(s), WaitUntil(predicate) (checked at once, then every frame),
// `co_await task` (an engine::Task<T>: yields its value or rethrows its error), and
// `co_await sub` for a sub-routine bound to a local first (`auto sub = Load(); co_await
// sub;`, which also sidesteps g++ 12's double destruction of temporaries in co_await).
// Every wait lasts at least until the next frame. An error that escapes a routine ends
// it and is logged at error level; the frame goes on.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/task.h"

namespace engine {

class Component;
class RoutineScheduler;
using RoutineId = std::uint64_t;

namespace detail {

enum class WaitKind { None, Frame, GameTime, RealTime, Condition };

struct RoutineRecord {
  RoutineId id = 0;
  Component* owner = nullptr;
  RoutineScheduler* scheduler = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> current;  // innermost sub-routine, the one to resume
  WaitKind wait = WaitKind::None;
  std::uint64_t waitFrame = 0;
  double waitUntil = 0;
  bool (*check)(void*) = nullptr;
  void* checkContext = nullptr;
  bool stopped = false;
  bool finished = false;
};

// Sets the wait of the routine that `h` belongs to; implemented in routine.cpp.
void SuspendOn(RoutineRecord& record, std::coroutine_handle<> h, WaitKind kind, double seconds,
               bool (*check)(void*), void* context);

}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::RoutineRecord* record = nullptr;
    std::coroutine_handle<> parent;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.parent) {
          p.record->current = p.parent;
          return p.parent;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a sub-routine runs it inside the awaiting routine.
  struct SubAwaiter {
    explicit SubAwaiter(Handle sub) : sub_(sub) {}
    bool await_ready() const noexcept { return !sub_ || sub_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      auto& p = sub_.promise();
      p.record = parent.promise().record;
      p.parent = parent;
      p.record->current = sub_;
      return sub_;
    }
    void await_resume() const {
      if (sub_ && sub_.promise().error) std::rethrow_exception(sub_.promise().error);
    }
    Handle sub_;
  };
  SubAwaiter operator co_await() & { return SubAwaiter(handle_); }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// --- waits ---------------------------------------------------------------------------

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendOn(*h.promise().record, h, detail::WaitKind::Frame, 0, nullptr, nullptr);
  }
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendOn(*h.promise().record, h, detail::WaitKind::GameTime, seconds, nullptr,
                      nullptr);
  }
  void await_resume() const noexcept {}
  float seconds;
};

struct WaitForRealSeconds {
  explicit WaitForRealSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendOn(*h.promise().record, h, detail::WaitKind::RealTime, seconds, nullptr,
                      nullptr);
  }
  void await_resume() const noexcept {}
  float seconds;
};

template <class Predicate>
struct WaitUntil {
  explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
  bool await_ready() { return predicate(); }
  void await_suspend(Routine::Handle h) {
    detail::SuspendOn(*h.promise().record, h, detail::WaitKind::Condition, 0, &Check, this);
  }
  void await_resume() const noexcept {}
  static bool Check(void* self) { return static_cast<WaitUntil*>(self)->predicate(); }
  Predicate predicate;
};

template <class T>
struct TaskAwaiter {
  explicit TaskAwaiter(Task<T> t) : task(std::move(t)) {}
  bool await_ready() const { return task.IsCompleted(); }
  void await_suspend(Routine::Handle h) {
    detail::SuspendOn(*h.promise().record, h, detail::WaitKind::Condition, 0, &Check, this);
  }
  T await_resume() const { return task.Result(); }
  static bool Check(void* self) { return static_cast<TaskAwaiter*>(self)->task.IsCompleted(); }
  Task<T> task;
};

template <class T>
TaskAwaiter<T> operator co_await(const Task<T>& task) {
  return TaskAwaiter<T>(task);
}

// --- scheduler -------------------------------------------------------------------------

struct Clock;

// Owns the running routines of one engine; the engine steps it in frame step 5.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();

  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineId id) const;
  std::size_t Count() const;

  // Resumes every routine whose wait is over; returns how many it resumed.
  std::size_t Step();
  // The earliest wait that ends on each clock, in seconds of that clock from now (infinity:
  // none). False when a routine waits for the next frame or for a condition, which is
  // checked every frame.
  bool SecondsUntilDue(double& gameSeconds, double& realSeconds) const;

  const Clock& clock() const { return clock_; }

 private:
  void Resume(detail::RoutineRecord& record);
  void Finish(detail::RoutineRecord& record);
  void Compact();

  const Clock& clock_;
  std::vector<std::unique_ptr<detail::RoutineRecord>> records_;
  RoutineId nextId_ = 1;
  int stepping_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
