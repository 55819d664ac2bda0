// Routine waits on the two clocks, task awaits, errors, sub-routines, stopping, and
// named delayed calls.
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;

// Empty on purpose: it only gives the routines and delayed calls a component to belong to.
struct Host : Component {};

// Loads an empty screen and hangs one Host on its root node. The engine's screen holds both, so
// the raw pointers must not be used once the node is destroyed.
struct RoutineFixture : ::testing::Test {
  RoutineFixture() {
    engine.screens().Register("s", [](Screen&) {});
    Screen& s = engine.screens().LoadNow("s");
    node = &s.CreateRoot("host");
    host = &node->AddComponent<Host>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  Engine engine;
  Node* node = nullptr;
  Host* host = nullptr;
};

using RoutineWaits = RoutineFixture;

// A negative time skips that wait. The tag is taken by value so that it lives in the coroutine's
// own state; out is a reference and must outlive the routine.
Routine Mark(std::vector<std::string>& out, std::string tag, float game, float real) {
  out.push_back(tag + ":begin");
  if (game >= 0) co_await WaitForSeconds(game);
  if (real >= 0) co_await WaitForRealSeconds(real);
  out.push_back(tag + ":end");
}

TEST_F(RoutineWaits, GameTimeStandsStillAtTimeScaleZeroRealTimeDoesNot) {
  std::vector<std::string> out;
  engine.SetTimeScale(0);
  host->StartRoutine(Mark(out, "game", 0.5f, -1));
  host->StartRoutine(Mark(out, "real", -1, 0.5f));
  Frames(60);
  // 60 frames are one second, twice the wait, yet only the real-time routine has ended.
  EXPECT_EQ(out, (std::vector<std::string>{"game:begin", "real:begin", "real:end"}));
  engine.SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(out.back(), "game:end");
}

TEST_F(RoutineWaits, EveryWaitLastsAtLeastOneFrame) {
  std::vector<std::string> out;
  host->StartRoutine(Mark(out, "zero", 0, -1));
  // StartRoutine runs the body at once, up to its first wait.
  EXPECT_EQ(out, (std::vector<std::string>{"zero:begin"}));
  Frames(1);
  EXPECT_EQ(out.back(), "zero:end");

  // 0.01 s of game time at 60 frames a second: one frame each, 101 waits in 101 frames.
  int steps = 0;
  // Captures nothing and takes its references as parameters: those are kept in the coroutine's
  // state, while captures would die with the temporary lambda.
  host->StartRoutine([](int& n) -> Routine {
    for (int i = 0; i < 101; ++i) {
      co_await WaitForSeconds(0.01f);
      ++n;
    }
  }(steps));
  // Time left over from a wait is not carried into the next. If it were, 101 waits of 0.01 s would
  // be done in about 61 frames.
  Frames(100);
  EXPECT_EQ(steps, 100);
  Frames(1);
  EXPECT_EQ(steps, 101);
}

TEST_F(RoutineWaits, WaitUntilChecksAtOnceThenEveryFrame) {
  int checks = 0;
  bool open = false, done = false;
  host->StartRoutine([](int& c, bool& o, bool& d) -> Routine {
    co_await WaitUntil([&] {
      ++c;
      return o;
    });
    d = true;
  }(checks, open, done));
  // One check happens inside StartRoutine, before any frame; three frames then make four.
  EXPECT_EQ(checks, 1);
  Frames(3);
  EXPECT_EQ(checks, 4);
  open = true;
  Frames(1);
  EXPECT_TRUE(done);
}

TEST_F(RoutineWaits, AwaitingATaskYieldsItsValueOrItsError) {
  TaskSource<int> ok;
  TaskSource<int> bad;
  int value = 0;
  std::string error;
  host->StartRoutine([](Task<int> a, Task<int> b, int& v, std::string& e) -> Routine {
    v = co_await a;
    try {
      co_await b;
    } catch (const std::exception& ex) {
      e = ex.what();
    }
  }(ok.GetTask(), bad.GetTask(), value, error));
  Frames(2);
  ok.SetResult(42);
  Frames(1);
  EXPECT_EQ(value, 42);
  // The stored exception is thrown again at the co_await, so the routine's own catch receives it.
  bad.SetException(std::runtime_error("fetch failed"));
  Frames(1);
  EXPECT_EQ(error, "fetch failed");
}

TEST_F(RoutineWaits, AnEscapedErrorEndsTheRoutineAndIsLogged) {
  LogCapture log;
  int after = 0;
  host->StartRoutine([](int& a) -> Routine {
    // Puts the throw inside a later Frame call instead of StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("bad record");
    ++a;
  }(after));
  Frames(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad record"));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine.routines().Count(), 0u);
}

Routine Child(std::vector<std::string>& out, bool fail) {
  out.push_back("child:begin");
  co_await NextFrame();
  if (fail) throw std::runtime_error("child failed");
  out.push_back("child:end");
}

TEST_F(RoutineWaits, SubRoutinesRunInsideTheirParentAndPassErrorsUp) {
  std::vector<std::string> out;
  host->StartRoutine([](std::vector<std::string>& o) -> Routine {
    auto first = Child(o, false);
    co_await first;
    o.push_back("parent:after first");
    auto second = Child(o, true);
    // The child's error surfaces where the parent awaits it, so an ordinary try block handles it.
    try {
      co_await second;
    } catch (const std::exception& e) {
      o.push_back(std::string("parent caught ") + e.what());
    }
  }(out));
  Frames(3);
  EXPECT_EQ(out, (std::vector<std::string>{"child:begin", "child:end", "parent:after first",
                                           "child:begin", "parent caught child failed"}));
}

// Clears the flag on destruction, which shows when the coroutine's locals are freed.
struct Guard {
  bool* alive;
  ~Guard() { *alive = false; }
};

TEST_F(RoutineWaits, DestroyingTheComponentEndsItsRoutinesAndFreesTheirState) {
  bool alive = true;
  host->StartRoutine([](bool& a) -> Routine {
    Guard g{&a};
    while (true) co_await NextFrame();
  }(alive));
  Frames(2);
  EXPECT_TRUE(alive);
  // The loop never ends by itself, so only freeing the routine's state can run the guard. That
  // must happen within this call, since the flag is checked before another frame.
  node->Destroy();
  EXPECT_FALSE(alive);
  // One more frame shows that the engine does not resume the freed routine.
  Frames(1);
}

TEST_F(RoutineWaits, ARoutineCanStopItself) {
  int ticks = 0;
  RoutineId id = 0;
  // The id is taken by reference because it is assigned only after the body has started. Waiting a
  // frame first makes sure it is set before it is read.
  id = host->StartRoutine([](Host& h, RoutineId& self, int& t) -> Routine {
    while (true) {
      co_await NextFrame();
      // Stopping from inside lets the body run on to its next wait, from which it is not resumed,
      // so the count stays at 2.
      if (++t == 2) h.StopRoutine(self);
    }
  }(*host, id, ticks));
  Frames(5);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(engine.routines().IsRunning(id));
}

TEST_F(RoutineWaits, NamedDelayedCallsCanBeCancelled) {
  std::vector<std::string> out;
  host->Invoke("a", 0.1f, [&] { out.push_back("a"); });
  host->Invoke("b", 0.1f, [&] { out.push_back("b"); });
  EXPECT_TRUE(host->IsInvoking("b"));
  host->CancelInvoke("b");
  EXPECT_FALSE(host->IsInvoking("b"));
  // Five frames are about 0.083 s, short of the delay.
  Frames(5);
  EXPECT_TRUE(out.empty());
  Frames(2);  // 0.1 s is 6 frames of 1/60 s
  EXPECT_EQ(out, (std::vector<std::string>{"a"}));
  engine.SetTimeScale(0);  // delayed calls run on the game clock
  host->Invoke("c", 0.1f, [&] { out.push_back("c"); });
  Frames(30);
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace engine
