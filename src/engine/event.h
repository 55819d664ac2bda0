// Events: a list of delegates called in subscription order. Usable as a class-wide static
// (constant-initialised, so it is ready before any dynamic initialiser runs) or as a member.
//
// The listener list is an immutable vector, replaced as a whole on every change; a raise
// iterates the list that was current when it began, so listeners added or removed during a
// raise (from a listener, or from another thread) only affect later raises. Changes are
// serialised by a small mutex that raises never take. A raise takes no lock and touches no
// reference count: it announces itself on an in-flight counter and reads the current list
// through an atomic pointer. A replaced list is retired, and released once no raise is in
// flight (by the change itself when none is, otherwise by the last raise to finish), so a raise
// never reads a freed list. A released list is emptied and kept as the spare that the next
// change fills, so subscribing in a steady state allocates nothing. An empty list is a null
// pointer: a raise nobody listens to is one load and a branch.
//
// A listener that throws ends the raise: the exception reaches the raiser and later listeners
// are not called for that raise.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/delegate.h"

namespace engine {

template <typename... Args>
class Event {
 public:
  using Listener = Delegate<void(Args...)>;
  using List = std::vector<Listener>;

  constexpr Event() noexcept = default;
  ~Event() {
    delete current_.load(std::memory_order_acquire);
    Recycle(retired_);
    for (auto& slot : spares_) delete slot.load(std::memory_order_acquire);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Subscribing the same listener twice makes it run twice per raise. An empty delegate is
  // ignored.
  void Subscribe(const Listener& listener) {
    if (!listener) return;
    Change([&](const List* old, List& next) {
      next.reserve((old ? old->size() : 0) + 1);
      if (old) next.assign(old->begin(), old->end());
      next.push_back(listener);
      return true;
    });
  }

  // Wraps a callable in a delegate and subscribes it; keep the result to unsubscribe.
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Listener> &&
             std::is_invocable_v<std::remove_cvref_t<F>&, Args...>)
  Listener Subscribe(F&& callable) {
    Listener listener = Listener::From(std::forward<F>(callable));
    Subscribe(listener);
    return listener;
  }

  // Removes the most recently added entry equal to `listener`; no entry, no change.
  void Unsubscribe(const Listener& listener) {
    Change([&](const List* old, List& next) {
      if (old == nullptr) return false;
      for (auto it = old->rbegin(); it != old->rend(); ++it) {
        if (*it == listener) {
          auto at = std::prev(it.base());
          next.insert(next.end(), old->begin(), at);
          next.insert(next.end(), std::next(at), old->end());
          return true;
        }
      }
      return false;
    });
  }

  void Clear() {
    Change([](const List* old, List&) { return old != nullptr; });
  }

  bool Empty() const noexcept { return current_.load(std::memory_order_acquire) == nullptr; }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    const Node* node = current_.load(std::memory_order_relaxed);
    return node ? node->list.size() : 0;
  }

  // A copy of the current list, in subscription order.
  List Listeners() const {
    std::lock_guard lock(mutex_);
    const Node* node = current_.load(std::memory_order_relaxed);
    return node ? node->list : List{};
  }

  void Raise(Args... args) const {
    if (current_.load(std::memory_order_relaxed) == nullptr) return;
    InFlight guard(*this);
    const Node* node = current_.load(std::memory_order_seq_cst);
    if (node == nullptr) return;
    for (const Listener& listener : node->list) listener(args...);
  }

 private:
  struct InFlight {
    explicit InFlight(const Event& e) : event(e) {
      event.inFlight_.fetch_add(1, std::memory_order_seq_cst);
    }
    ~InFlight() {
      if (event.inFlight_.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
          event.retiredPending_.load(std::memory_order_seq_cst)) {
        event.Reclaim();
      }
    }
    const Event& event;
  };

  // A published list; never changed while published. A replaced one waits on the retired
  // chain until no raise is in flight, then is emptied and kept as a spare.
  struct Node {
    List list;
    Node* nextRetired = nullptr;
  };

  // `make(old, next)` fills the empty list `next` with the replacement for `old` (null when
  // there are no listeners) and returns false for "no change". An empty replacement is stored
  // as null. The list to fill is a spare when there is one, so in a steady state a change
  // allocates nothing.
  template <typename Make>
  void Change(Make make) {
    std::unique_ptr<Node> next(TakeSpare());
    if (next == nullptr) next = std::make_unique<Node>();
    Node* freed = nullptr;
    {
      std::lock_guard lock(mutex_);
      Node* old = current_.load(std::memory_order_relaxed);
      if (make(old ? &old->list : nullptr, next->list)) {
        current_.store(next->list.empty() ? nullptr : next.release(), std::memory_order_seq_cst);
        if (old != nullptr) {
          old->nextRetired = retired_;
          retired_ = old;
          // No raise in flight once the new list is out: none can still read the old one.
          // Otherwise the last raise to finish sees the flag and releases it.
          if (inFlight_.load(std::memory_order_seq_cst) == 0) {
            freed = TakeRetired();
          } else {
            retiredPending_.store(true, std::memory_order_seq_cst);
            if (inFlight_.load(std::memory_order_seq_cst) == 0) freed = TakeRetired();
          }
        }
      }
    }
    if (next != nullptr) {  // not published: back to the spares
      next->nextRetired = freed;
      freed = next.release();
    }
    Recycle(freed);
  }

  void Reclaim() const {
    Node* freed = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (inFlight_.load(std::memory_order_seq_cst) == 0) freed = TakeRetired();
    }
    Recycle(freed);
  }

  // Under the lock, with no raise in flight: every retired list is unreachable.
  Node* TakeRetired() const {
    retiredPending_.store(false, std::memory_order_relaxed);
    return std::exchange(retired_, nullptr);
  }

  // Outside the lock, since destroying a listener may subscribe or unsubscribe again. Emptied
  // lists are kept, with their capacity, as spares for the next changes; two suffice for a
  // subscribe and unsubscribe in turn, where one change publishes no list.
  void Recycle(Node* chain) const {
    while (chain != nullptr) {
      Node* node = std::exchange(chain, chain->nextRetired);
      node->nextRetired = nullptr;
      node->list.clear();
      bool kept = false;
      for (auto& slot : spares_) {
        Node* empty = nullptr;
        if (slot.load(std::memory_order_relaxed) == nullptr &&
            slot.compare_exchange_strong(empty, node, std::memory_order_acq_rel)) {
          kept = true;
          break;
        }
      }
      if (!kept) delete node;
    }
  }

  Node* TakeSpare() const {
    for (auto& slot : spares_) {
      if (slot.load(std::memory_order_relaxed) == nullptr) continue;
      if (Node* node = slot.exchange(nullptr, std::memory_order_acq_rel)) return node;
    }
    return nullptr;
  }

  std::atomic<Node*> current_{nullptr};  // owned; null when there are no listeners
  mutable std::atomic<int> inFlight_{0};
  mutable std::atomic<bool> retiredPending_{false};
  mutable std::mutex mutex_;                   // serialises changes and guards retired_
  mutable Node* retired_ = nullptr;            // owned chain
  mutable std::atomic<Node*> spares_[2] = {};  // owned; empty
};

// The subscriber's view of an event: whoever holds a Sink can subscribe and unsubscribe but
// not raise. Owners keep the Event private and expose a Sink under the event's name:
//
//   private:
//    engine::Event<int> turn_;                   // or: static inline engine::Event<int> turn_;
//   public:
//    const engine::Sink<int> OnTurn{turn_};      // or: static constexpr engine::Sink<int> ...
template <typename... Args>
class Sink {
 public:
  using Listener = typename Event<Args...>::Listener;

  constexpr explicit Sink(Event<Args...>& event) noexcept : event_(&event) {}

  void Subscribe(const Listener& listener) const { event_->Subscribe(listener); }
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Listener> &&
             std::is_invocable_v<std::remove_cvref_t<F>&, Args...>)
  Listener Subscribe(F&& callable) const {
    return event_->Subscribe(std::forward<F>(callable));
  }
  void Unsubscribe(const Listener& listener) const { event_->Unsubscribe(listener); }
  bool Empty() const noexcept { return event_->Empty(); }
  std::size_t Count() const { return event_->Count(); }
  typename Event<Args...>::List Listeners() const { return event_->Listeners(); }

 private:
  friend class Connection;
  Event<Args...>* event_;
};

// One subscription that lasts as long as this object: made subscribed, unsubscribed when it is
// destroyed, reset or assigned over. Movable, not copyable, and it allocates nothing of its own.
// A component keeps one per listener as a member, so it neither tracks a "subscribed" flag nor
// writes the listener twice: it connects in the handler where it starts listening and resets in
// OnDestroy (the component itself is freed a little later). The event must outlive the
// connection (class-wide events do; a member event of another component is fine while that
// component outlives the holder, and Release lets go of one whose owner went first).
//
//   loaded_ = engine::Connection(SettingManager::OnSettingValueLoaded,
//                                Listener::Bind<&SettingToggle::OnSettingValueLoaded>(this));
//   ...
//   loaded_.Reset();  // in OnDestroy
class Connection {
 public:
  Connection() noexcept = default;
  template <typename... Args>
  Connection(Sink<Args...> sink, typename Event<Args...>::Listener listener)
      : Connection(*sink.event_, std::move(listener)) {}
  // A callable object (a lambda) is wrapped in a delegate, as Event::Subscribe does (the
  // delegate's shared storage is the one allocation).
  template <typename... Args, typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, typename Event<Args...>::Listener> &&
             std::is_invocable_v<std::remove_cvref_t<F>&, Args...>)
  Connection(Sink<Args...> sink, F&& callable)
      : Connection(*sink.event_, Event<Args...>::Listener::From(std::forward<F>(callable))) {}
  template <typename... Args, typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, typename Event<Args...>::Listener> &&
             std::is_invocable_v<std::remove_cvref_t<F>&, Args...>)
  Connection(Event<Args...>& event, F&& callable)
      : Connection(event, Event<Args...>::Listener::From(std::forward<F>(callable))) {}
  template <typename... Args>
  Connection(Event<Args...>& event, typename Event<Args...>::Listener listener) {
    using Listener = typename Event<Args...>::Listener;
    static_assert(sizeof(Listener) <= sizeof(storage_) && alignof(Listener) <= alignof(Storage));
    if (!listener) return;
    event.Subscribe(listener);
    new (storage_) Listener(std::move(listener));
    event_ = &event;
    ops_ = &kOps<Args...>;
  }
  Connection(Connection&& other) noexcept { Take(other); }
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Reset();
      Take(other);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Reset(); }

  // Unsubscribes now; later calls do nothing.
  void Reset() noexcept {
    if (ops_ == nullptr) return;
    const Ops* ops = std::exchange(ops_, nullptr);
    ops->drop(std::exchange(event_, nullptr), storage_);
  }
  // Forgets the subscription without touching the event: for an event that is already gone
  // with its owner (another component destroyed first). Later calls do nothing.
  void Release() noexcept {
    if (ops_ == nullptr) return;
    std::exchange(ops_, nullptr)->destroy(storage_);
    event_ = nullptr;
  }
  bool connected() const noexcept { return ops_ != nullptr; }

 private:
  using Storage = Delegate<void()>;  // every delegate has this size and alignment
  struct Ops {
    void (*drop)(void* event, void* listener) noexcept;  // unsubscribe and destroy the listener
    void (*move)(void* from, void* to) noexcept;         // move-construct, destroy the source
    void (*destroy)(void* listener) noexcept;            // destroy the listener only
  };
  template <typename... Args>
  static void Drop(void* event, void* listener) noexcept {
    using Listener = typename Event<Args...>::Listener;
    auto* l = std::launder(static_cast<Listener*>(listener));
    try {
      static_cast<Event<Args...>*>(event)->Unsubscribe(*l);
    } catch (...) {  // only a failed allocation of the new list; the entry then stays
    }
    l->~Listener();
  }
  template <typename... Args>
  static void Move(void* from, void* to) noexcept {
    using Listener = typename Event<Args...>::Listener;
    auto* l = std::launder(static_cast<Listener*>(from));
    new (to) Listener(std::move(*l));
    l->~Listener();
  }
  template <typename... Args>
  static void Destroy(void* listener) noexcept {
    using Listener = typename Event<Args...>::Listener;
    std::launder(static_cast<Listener*>(listener))->~Listener();
  }
  template <typename... Args>
  static constexpr Ops kOps{&Drop<Args...>, &Move<Args...>, &Destroy<Args...>};

  void Take(Connection& other) noexcept {
    if (other.ops_ == nullptr) return;
    other.ops_->move(other.storage_, storage_);
    event_ = std::exchange(other.event_, nullptr);
    ops_ = std::exchange(other.ops_, nullptr);
  }

  void* event_ = nullptr;
  const Ops* ops_ = nullptr;
  alignas(Storage) unsigned char storage_[sizeof(Storage)];
};

}  // namespace engine
