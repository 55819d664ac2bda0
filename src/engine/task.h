// Tasks: the result of an asynchronous platform operation, a value or an error.
//
// A TaskSource completes its Task once, from any thread. Continuations added with
// ContinueWith run on the thread that completes the task (or at once, on the
// caller's thread, when it is already complete); ContinueWithOnMainThread posts the
// continuation to the main-thread dispatcher instead. Routines await a task with
// `co_await task`, which resumes in the frame step that follows its completion and
// yields the value or rethrows the error.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/dispatcher.h"

namespace engine {

struct Unit {};  // the value of a task that carries none

template <class T>
class Task;

namespace detail {

template <class T>
struct TaskState {
  std::mutex mutex;
  bool completed = false;
  std::optional<T> value;
  std::exception_ptr error;
  std::vector<std::function<void(const Task<T>&)>> continuations;
};

}  // namespace detail

template <class T>
class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  bool Valid() const { return state_ != nullptr; }
  bool IsCompleted() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->completed;
  }
  bool IsFaulted() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->completed && state_->error != nullptr;
  }
  std::exception_ptr Error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }
  // The value; rethrows the error of a faulted task. Only valid once completed.
  const T& Result() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->completed) throw std::logic_error("task result read before completion");
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

  void ContinueWith(std::function<void(const Task<T>&)> fn) const {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->completed) {
        state_->continuations.push_back(std::move(fn));
        return;
      }
    }
    fn(*this);
  }
  void ContinueWithOnMainThread(Dispatcher& dispatcher,
                                std::function<void(const Task<T>&)> fn) const {
    ContinueWith([&dispatcher, fn = std::move(fn)](const Task<T>& t) mutable {
      dispatcher.Post([fn = std::move(fn), t]() { fn(t); });
    });
  }

  // Ready-made tasks.
  static Task FromResult(T value) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->completed = true;
    state->value = std::move(value);
    return Task(state);
  }
  static Task FromError(std::exception_ptr error) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->completed = true;
    state->error = std::move(error);
    return Task(state);
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
class TaskSource {
 public:
  TaskSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

  Task<T> GetTask() const { return Task<T>(state_); }

  // Completing twice is a no-op that returns false.
  bool SetResult(T value) {
    return Complete([&] { state_->value = std::move(value); });
  }
  bool SetError(std::exception_ptr error) {
    return Complete([&] { state_->error = std::move(error); });
  }
  template <class E>
  bool SetException(E e) {
    return SetError(std::make_exception_ptr(std::move(e)));
  }

 private:
  template <class Fill>
  bool Complete(Fill fill) {
    std::vector<std::function<void(const Task<T>&)>> continuations;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->completed) return false;
      fill();
      state_->completed = true;
      continuations.swap(state_->continuations);
    }
    Task<T> task(state_);
    for (auto& fn : continuations) fn(task);
    return true;
  }

  std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace engine
