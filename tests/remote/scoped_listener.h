// A listener on a class-wide event for the length of a scope: unsubscribed however the test
// leaves it (a failed assertion included), so no later test calls into a dead frame.
#pragma once

#include <utility>

#include "engine/event.h"

template <typename... A>
class ScopedListener {
 public:
  template <class F>
  ScopedListener(const engine::Sink<A...>& sink, F&& listener)
      : sink_(sink), listener_(sink.Subscribe(std::forward<F>(listener))) {}
  ~ScopedListener() { sink_.Unsubscribe(listener_); }
  ScopedListener(const ScopedListener&) = delete;
  ScopedListener& operator=(const ScopedListener&) = delete;

 private:
  engine::Sink<A...> sink_;
  typename engine::Sink<A...>::Listener listener_;
};

template <typename... A, class F>
ScopedListener(const engine::Sink<A...>&, F&&) -> ScopedListener<A...>;
