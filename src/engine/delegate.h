// Delegates: an object pointer plus a function, so a listener can be compared and removed by
// value. Binding a member function or a free function stores two words and allocates nothing;
// two delegates bound to the same object and member function compare equal.
//
//   auto d = Delegate<void(int)>::Bind<&Foo::OnX>(&foo);   // member function on an object
//   auto f = Delegate<void(int)>::Bind<&OnX>();            // free (or static member) function
//   auto l = Delegate<void(int)>::From([&](int v) { ... }); // any callable object
//
// A callable object is moved into shared storage; its delegate, and every copy of it, compare
// equal by the identity of that storage. Two delegates made from equal lambdas do not compare
// equal, so keep the delegate that From returned to unsubscribe later.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  constexpr Delegate() noexcept = default;

  // A free function or static member function.
  template <auto Candidate>
    requires std::is_invocable_r_v<R, decltype(Candidate), Args...>
  static Delegate Bind() noexcept {
    Delegate d;
    d.thunk_ = [](void*, Args... args) -> R {
      return std::invoke(Candidate, std::forward<Args>(args)...);
    };
    return d;
  }

  // A member function called on `instance` (const members take a const instance), or a free
  // function taking `instance` as its first argument. The delegate does not own `instance`.
  template <auto Candidate, typename T>
    requires std::is_invocable_r_v<R, decltype(Candidate), T*, Args...>
  static Delegate Bind(T* instance) noexcept {
    Delegate d;
    d.instance_ = const_cast<void*>(static_cast<const void*>(instance));
    d.thunk_ = [](void* self, Args... args) -> R {
      return std::invoke(Candidate, static_cast<T*>(self), std::forward<Args>(args)...);
    };
    return d;
  }

  // Any callable object; it is moved into storage shared by the copies of this delegate.
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Delegate> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&, Args...>)
  static Delegate From(F&& callable) {
    using Stored = std::remove_cvref_t<F>;
    auto stored = std::make_shared<Stored>(std::forward<F>(callable));
    Delegate d;
    d.instance_ = stored.get();
    d.thunk_ = [](void* self, Args... args) -> R {
      return std::invoke(*static_cast<Stored*>(self), std::forward<Args>(args)...);
    };
    d.storage_ = std::move(stored);
    return d;
  }

  // Throws std::bad_function_call when empty, as std::function does.
  R operator()(Args... args) const {
    if (thunk_ == nullptr) throw std::bad_function_call();
    return thunk_(instance_, std::forward<Args>(args)...);
  }

  explicit operator bool() const noexcept { return thunk_ != nullptr; }

  friend bool operator==(const Delegate& a, const Delegate& b) noexcept {
    return a.thunk_ == b.thunk_ && a.instance_ == b.instance_;
  }

 private:
  using Thunk = R (*)(void*, Args...);

  void* instance_ = nullptr;
  Thunk thunk_ = nullptr;          // one instantiation per bound function, so it identifies it
  std::shared_ptr<void> storage_;  // only for callables made with From
};

}  // namespace engine
