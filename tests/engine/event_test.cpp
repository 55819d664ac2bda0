#include "engine/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/delegate.h"

namespace {

using engine::Delegate;
using engine::Event;

// Two members with the same body: the delegates must still tell them apart.
struct Probe {
  int hits = 0;
  int other = 0;
  void Hit(int v) { hits += v; }
  void HitToo(int v) { hits += v; }
  int Twice(int v) const { return 2 * v + other; }
};

int g_free_calls = 0;
void FreeHit(int v) { g_free_calls += v; }
void FreeHitToo(int v) { g_free_calls += v; }
int AddTo(Probe* p, int v) { return p->hits + v; }

TEST(EventDelegate, EqualWhenBoundToSameObjectAndFunction) {
  Probe a, b;
  using D = Delegate<void(int)>;
  EXPECT_EQ(D::Bind<&Probe::Hit>(&a), D::Bind<&Probe::Hit>(&a));
  EXPECT_NE(D::Bind<&Probe::Hit>(&a), D::Bind<&Probe::Hit>(&b));
  EXPECT_NE(D::Bind<&Probe::Hit>(&a), D::Bind<&Probe::HitToo>(&a));
  EXPECT_EQ(D::Bind<&FreeHit>(), D::Bind<&FreeHit>());
  EXPECT_NE(D::Bind<&FreeHit>(), D::Bind<&FreeHitToo>());
  EXPECT_NE(D::Bind<&FreeHit>(), D{});
  EXPECT_EQ(D{}, D{});
}

TEST(EventDelegate, CallsMemberConstMemberFreeAndCurriedFunctions) {
  Probe p;
  p.other = 1;
  auto hit = Delegate<void(int)>::Bind<&Probe::Hit>(&p);
  hit(3);
  EXPECT_EQ(p.hits, 3);

  const Probe& cp = p;
  EXPECT_EQ((Delegate<int(int)>::Bind<&Probe::Twice>(&cp)(5)), 11);
  EXPECT_EQ((Delegate<int(int)>::Bind<&AddTo>(&p)(4)), 7);

  g_free_calls = 0;
  Delegate<void(int)>::Bind<&FreeHit>()(2);
  EXPECT_EQ(g_free_calls, 2);
}

TEST(EventDelegate, CallableComparesByIdentityOfItsStorage) {
  int seen = 0;
  auto lambda = [&seen](int v) { seen += v; };
  auto first = Delegate<void(int)>::From(lambda);
  auto copy = first;
  auto second = Delegate<void(int)>::From(lambda);
  EXPECT_EQ(first, copy);
  EXPECT_NE(first, second);
  copy(4);
  EXPECT_EQ(seen, 4);

  // The callable lives as long as any copy of its delegate.
  auto owned = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owned;
  Delegate<int()> keeper;
  {
    auto made = Delegate<int()>::From([owned = std::move(owned)] { return *owned; });
    keeper = made;
  }
  EXPECT_EQ(keeper(), 7);
  keeper = {};
  EXPECT_TRUE(watch.expired());
}

TEST(EventDelegate, EmptyIsFalsyAndThrowsWhenCalled) {
  Delegate<void(int)> empty;
  EXPECT_FALSE(empty);
  EXPECT_THROW(empty(1), std::bad_function_call);
  Probe p;
  EXPECT_TRUE(Delegate<void(int)>::Bind<&Probe::Hit>(&p));
}

// Records the order in which listeners run.
struct Tagged {
  std::vector<std::string>* log;
  std::string tag;
  void On(int v) { log->push_back(tag + std::to_string(v)); }
};

class EventOrder : public ::testing::Test {
 protected:
  using Listener = Event<int>::Listener;
  Listener Of(Tagged& t) { return Listener::Bind<&Tagged::On>(&t); }

  std::vector<std::string> log;
  Tagged a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
  Event<int> event;
};

TEST_F(EventOrder, RaisesInSubscriptionOrderAndTwiceForADoubleSubscription) {
  event.Raise(0);  // nobody listens: nothing happens
  EXPECT_TRUE(event.Empty());
  event.Subscribe(Of(a));
  event.Subscribe(Of(b));
  event.Subscribe(Of(a));
  EXPECT_EQ(event.Count(), 3u);
  EXPECT_FALSE(event.Empty());
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
}

TEST_F(EventOrder, UnsubscribeRemovesTheMostRecentEqualEntry) {
  event.Subscribe(Of(a));
  event.Subscribe(Of(b));
  event.Subscribe(Of(a));
  event.Subscribe(Of(c));
  event.Unsubscribe(Of(a));
  EXPECT_EQ(event.Listeners(), (std::vector<Listener>{Of(a), Of(b), Of(c)}));

  event.Unsubscribe(Of(a));
  event.Unsubscribe(Of(a));  // no longer there: no change
  Tagged stranger{&log, "x"};
  event.Unsubscribe(Of(stranger));
  event.Unsubscribe(Listener{});
  EXPECT_EQ(event.Listeners(), (std::vector<Listener>{Of(b), Of(c)}));

  event.Unsubscribe(Of(b));
  event.Unsubscribe(Of(c));
  EXPECT_TRUE(event.Empty());
  EXPECT_EQ(event.Count(), 0u);
  event.Raise(2);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventOrder, ClearEmptiesAndEmptyDelegatesAreIgnored) {
  event.Subscribe(Listener{});
  EXPECT_TRUE(event.Empty());
  event.Subscribe(Of(a));
  event.Subscribe(Of(b));
  event.Clear();
  EXPECT_TRUE(event.Empty());
  event.Raise(1);
  EXPECT_TRUE(log.empty());
  event.Subscribe(Of(c));  // still usable after a clear
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"c2"}));
}

TEST_F(EventOrder, CallableSubscriptionReturnsTheDelegateToUnsubscribe) {
  auto first = event.Subscribe([this](int v) { log.push_back("l" + std::to_string(v)); });
  auto second = event.Subscribe([this](int v) { log.push_back("m" + std::to_string(v)); });
  event.Raise(1);
  event.Unsubscribe(first);
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"l1", "m1", "m2"}));
  event.Unsubscribe(second);
  EXPECT_TRUE(event.Empty());
}

TEST_F(EventOrder, AThrowingListenerStopsTheRaiseAndReachesTheRaiser) {
  event.Subscribe(Of(a));
  auto thrower = event.Subscribe([](int v) {
    if (v == 1) throw std::runtime_error("listener failed");
  });
  event.Subscribe(Of(b));
  EXPECT_THROW(event.Raise(1), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));

  // The event is intact: later changes and raises work as usual.
  event.Unsubscribe(thrower);
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b2"}));
}

TEST_F(EventOrder, ChangesDuringARaiseAffectOnlyLaterRaises) {
  Listener late = Of(c);
  int raises = 0;
  event.Subscribe([&](int) {
    if (++raises == 1) {
      event.Unsubscribe(Of(b));  // b still runs in this raise
      event.Subscribe(late);     // c only from the next raise
    }
  });
  event.Subscribe(Of(b));
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b1"}));
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b1", "c2"}));
}

TEST_F(EventOrder, AListenerMayRaiseTheSameEventAgain) {
  event.Subscribe([&](int v) {
    if (v > 0) {
      event.Unsubscribe(Of(a));
      event.Raise(v - 1);
    }
  });
  event.Subscribe(Of(a));
  event.Raise(2);
  // The outer raise keeps its snapshot (with a); the nested raises see a removed.
  EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
}

struct TextOwner {
  static constinit inline Event<std::string&> OnText;
};

TEST(EventBasics, PassesReferencesThroughAndWorksAsAClassWideStatic) {
  using Owner = TextOwner;
  auto appender = Owner::OnText.Subscribe([](std::string& s) { s += "!"; });
  Owner::OnText.Subscribe(appender);
  std::string text = "hi";
  Owner::OnText.Raise(text);
  EXPECT_EQ(text, "hi!!");
  Owner::OnText.Clear();
}

TEST(EventBasics, SinkSubscribesButLeavesRaisingToTheOwner) {
  Event<int> event;
  engine::Sink<int> sink(event);
  int sum = 0;
  auto listener = sink.Subscribe([&](int v) { sum += v; });
  EXPECT_EQ(sink.Count(), 1u);
  EXPECT_FALSE(sink.Empty());
  event.Raise(5);
  sink.Unsubscribe(listener);
  event.Raise(5);
  EXPECT_EQ(sum, 5);
  EXPECT_TRUE(sink.Empty());
}

// A connection holds exactly one subscription: moved, the subscription goes with it; reset,
// assigned over or destroyed, it is gone, and an equal listener subscribed elsewhere stays.
TEST(EventConnection, OwnsOneSubscriptionThroughMovesAndResets) {
  Event<int> event;
  engine::Sink<int> sink(event);
  Probe probe;
  const auto hit = Delegate<void(int)>::Bind<&Probe::Hit>(&probe);
  event.Subscribe(hit);  // someone else's equal entry, added first
  {
    engine::Connection a(sink, hit);
    EXPECT_TRUE(a.connected());
    EXPECT_EQ(event.Count(), 2u);
    engine::Connection b(std::move(a));
    EXPECT_FALSE(a.connected());
    EXPECT_EQ(event.Count(), 2u);
    event.Raise(1);
    EXPECT_EQ(probe.hits, 2);
    engine::Connection c;
    c = std::move(b);
    EXPECT_EQ(event.Count(), 2u);
    c = engine::Connection(event, Delegate<void(int)>::Bind<&Probe::HitToo>(&probe));
    EXPECT_EQ(event.Count(), 2u);  // the assigned-over one let go of its subscription
    c.Reset();
    c.Reset();
    EXPECT_EQ(event.Count(), 1u);
    engine::Connection d(sink, Delegate<void(int)>::From([&](int v) { probe.other += v; }));
    event.Raise(3);
    EXPECT_EQ(probe.other, 3);
  }
  EXPECT_EQ(event.Count(), 1u);  // only the entry subscribed by hand remains
  EXPECT_EQ(engine::Connection(sink, {}).connected(), false);
}

// A lambda is taken as it is, on a sink or on the event itself; its captures live as long as
// the connection. Release forgets the subscription of an event that is already gone without
// touching it (the address sanitizer build catches a touch), and frees the callable.
TEST(EventConnection, TakesCallablesAndReleaseLeavesAGoneEventAlone) {
  auto token = std::make_shared<int>(0);
  auto event = std::make_unique<Event<int>>();
  int sum = 0;
  {
    engine::Connection onSink(engine::Sink<int>(*event), [&sum, token](int v) { sum += v; });
    engine::Connection onEvent(*event, [&sum](int v) { sum += 10 * v; });
    event->Raise(1);
    EXPECT_EQ(sum, 11);
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_TRUE(event->Empty());
  EXPECT_EQ(token.use_count(), 1);

  engine::Connection kept(engine::Sink<int>(*event), [token](int) {});
  kept.Release();
  EXPECT_FALSE(kept.connected());
  EXPECT_EQ(event->Count(), 1u) << "a released connection does not unsubscribe";
  event.reset();  // the owner goes, with the entry and its copy of the callable
  EXPECT_EQ(token.use_count(), 1);
  kept.Reset();
  kept.Release();
  kept = engine::Connection();
}

// Several threads subscribe and unsubscribe their own listeners while the main thread raises.
// Every listener object outlives the run, so whatever snapshot a raise holds is safe to call.
TEST(EventThreaded, ConcurrentSubscribeWhileRaising) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 8;
  constexpr int kRounds = 300;

  struct Counter {
    int calls = 0;  // touched only by the raising (main) thread
    void On(int) { ++calls; }
  };
  using Listener = Event<int>::Listener;
  Event<int> event;
  std::vector<std::vector<Counter>> counters(kThreads, std::vector<Counter>(kPerThread));
  std::atomic<int> running{kThreads};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto& mine = counters[t];
      for (int round = 0; round < kRounds; ++round) {
        for (auto& c : mine) event.Subscribe(Listener::Bind<&Counter::On>(&c));
        for (auto& c : mine) event.Unsubscribe(Listener::Bind<&Counter::On>(&c));
      }
      // Leave the even ones subscribed, the first of them twice.
      for (int i = 0; i < kPerThread; i += 2) {
        event.Subscribe(Listener::Bind<&Counter::On>(&mine[i]));
      }
      event.Subscribe(Listener::Bind<&Counter::On>(&mine[0]));
      running.fetch_sub(1);
    });
  }
  int raises = 0;
  while (running.load() > 0) {
    event.Raise(1);
    ++raises;
  }
  for (auto& th : threads) th.join();
  EXPECT_GT(raises, 0);

  std::vector<Listener> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; i += 2) {
      expected.push_back(Listener::Bind<&Counter::On>(&counters[t][i]));
    }
    expected.push_back(Listener::Bind<&Counter::On>(&counters[t][0]));
  }
  std::vector<Listener> left = event.Listeners();
  ASSERT_EQ(left.size(), expected.size());
  for (const Listener& l : expected) {
    EXPECT_EQ(std::count(left.begin(), left.end(), l),
              std::count(expected.begin(), expected.end(), l));
  }

  // A final raise reaches exactly those left subscribed.
  for (auto& per : counters) {
    for (auto& c : per) c.calls = 0;
  }
  event.Raise(1);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      EXPECT_EQ(counters[t][i].calls, i == 0 ? 2 : (i % 2 == 0 ? 1 : 0)) << t << "/" << i;
    }
  }
}

// Raises from several threads at once while others change the list: every raise sees a whole
// list, and retired lists are freed only after the raises reading them are done.
TEST(EventThreaded, ConcurrentRaisersAndChanges) {
  constexpr int kRaisers = 3;
  constexpr int kChangers = 2;
  constexpr int kRounds = 400;
  struct Counter {
    std::atomic<int> calls{0};
    void On(int v) { calls.fetch_add(v, std::memory_order_relaxed); }
  };
  using Listener = Event<int>::Listener;
  Event<int> event;
  Counter anchor;  // always subscribed: every raise reaches it exactly once
  event.Subscribe(Listener::Bind<&Counter::On>(&anchor));
  std::vector<Counter> churn(kChangers);
  std::atomic<int> changing{kChangers};
  std::atomic<int> total_raises{0};

  std::vector<std::thread> threads;
  for (int i = 0; i < kChangers; ++i) {
    threads.emplace_back([&, i] {
      auto own = Listener::Bind<&Counter::On>(&churn[i]);
      for (int r = 0; r < kRounds; ++r) {
        event.Subscribe(own);
        event.Unsubscribe(own);
      }
      changing.fetch_sub(1);
    });
  }
  for (int i = 0; i < kRaisers; ++i) {
    threads.emplace_back([&] {
      do {
        event.Raise(1);
        total_raises.fetch_add(1);
      } while (changing.load() > 0);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(anchor.calls.load(), total_raises.load());
  EXPECT_EQ(event.Listeners(), (std::vector<Listener>{Listener::Bind<&Counter::On>(&anchor)}));
}

}  // namespace
