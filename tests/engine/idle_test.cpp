// Frame scheduling: how long the engine may go without a frame (Engine::IdleSeconds), and
// that a host which runs frames only when it says so sees the game come out as with a frame
// every 1/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr double kNever = std::numeric_limits<double>::infinity();

struct Animator : Component {
  void Update() override {}
};
struct Reactor : Component {
  Reactor() { SetUpdateEveryFrame(false); }
  void Update() override {}
};

struct Idle : ::testing::Test {
  Idle() {
    engine.screens().Register("S", [](Screen& s) { s.CreateRoot("root"); });
    root = engine.screens().LoadNow("S").Find("root");
  }
  // Frames until one does nothing (the frame after any work always runs).
  double Settle() {
    for (int i = 0; i < 5 && engine.IdleSeconds() == 0; ++i) engine.Frame(kFrame);
    return engine.IdleSeconds();
  }
  Engine engine;
  Node* root = nullptr;
};

Routine WaitGame(float s, bool* done) {
  co_await WaitForSeconds(s);
  *done = true;
}
Routine WaitReal(float s) { co_await WaitForRealSeconds(s); }
Routine EveryFrame() {
  for (;;) co_await NextFrame();
}

TEST_F(Idle, AStillScreenWaitsForeverAndEachWaitSaysWhenItEnds) {
  EXPECT_EQ(Settle(), kNever) << "nothing due: only input or a posted step can bring work";

  struct Case {
    const char* what;
    std::function<void(Engine&, Node&)> make;
    double expected;  // real seconds, after the frames that settle it
  };
  bool done = false;
  const std::vector<Case> cases = {
      {"a routine waiting 2 game seconds",
       [&](Engine&, Node& n) { n.AddComponent<Reactor>().StartRoutine(WaitGame(2, &done)); }, 2},
      {"at time scale 0.5 the same wait is 4 real seconds",
       [&](Engine& e, Node& n) {
         e.SetTimeScale(0.5f);
         n.AddComponent<Reactor>().StartRoutine(WaitGame(2, &done));
       },
       4},
      {"at time scale 0 it never ends",
       [&](Engine& e, Node& n) {
         e.SetTimeScale(0);
         n.AddComponent<Reactor>().StartRoutine(WaitGame(2, &done));
       },
       kNever},
      {"a real-time wait ignores the scale",
       [&](Engine& e, Node& n) {
         e.SetTimeScale(0);
         n.AddComponent<Reactor>().StartRoutine(WaitReal(1));
       },
       1},
      {"a delayed call", [&](Engine&, Node& n) { n.AddComponent<Reactor>().Invoke("x", 3, [] {}); },
       3},
      {"a tween's delay",
       [&](Engine& e, Node& n) {
         TweenOptions o;
         o.delay = 1.5f;
         Scale(n, 2, 1, o);
         (void)e;
       },
       1.5},
      {"a delayed call of the tween service",
       [&](Engine& e, Node&) {
         e.tweens().DelayedCall(
             2.5f, [] {}, true);
       },
       2.5},
      {"a routine that waits a frame at a time",
       [&](Engine&, Node& n) { n.AddComponent<Reactor>().StartRoutine(EveryFrame()); }, 0},
      {"a component that updates every frame",
       [&](Engine&, Node& n) { n.AddComponent<Animator>(); }, 0},
      {"one that only reacts", [&](Engine&, Node& n) { n.AddComponent<Reactor>(); }, kNever},
      {"a playing particle effect",
       [&](Engine&, Node& n) {
         auto& effect = n.AddComponent<ParticleEffect>();
         effect.loop = true;
         effect.Play();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node& node = root->CreateChild(c.what);
    c.make(engine, node);
    const double idle = Settle();
    if (std::isinf(c.expected))
      EXPECT_EQ(idle, kNever);
    else
      EXPECT_NEAR(idle, c.expected, 3.5 * kFrame);  // the settling frames took some of it
    engine.Destroy(node);
    engine.tweens().KillAll();
    engine.SetTimeScale(1);
    Settle();
  }
}

// Ambient motion: a host that samples it (IdleSeconds(ambient)) runs a frame every `ambient`
// seconds while endless tweens alone move; anything else keeps its own due time.
TEST_F(Idle, EndlessTweensAloneAreDueAtTheAmbientPeriodAndNothingElseWaitsForThem) {
  constexpr double kAmbient = 1.0 / 30;
  auto settle = [&] {
    for (int i = 0; i < 5 && engine.IdleSeconds(kAmbient) == 0; ++i) engine.Frame(kFrame);
    return engine.IdleSeconds(kAmbient);
  };
  auto pulse = [](Node& n, TweenOptions o = {}) {
    o.loops = -1;
    o.loopType = LoopType::Yoyo;
    Scale(n, 1.1f, 1, o);
  };
  struct Case {
    const char* what;
    std::function<void(Engine&, Node&)> make;
    double expected;  // real seconds, after the frames that settle it
  };
  const std::vector<Case> cases = {
      {"an endless pulse", [&](Engine&, Node& n) { pulse(n); }, kAmbient},
      {"one on the real clock",
       [&](Engine&, Node& n) {
         TweenOptions o;
         o.clock = TweenClock::Real;
         pulse(n, o);
       },
       kAmbient},
      {"one on the game clock while game time stands still: nothing moves",
       [&](Engine& e, Node& n) {
         e.SetTimeScale(0);
         pulse(n);
       },
       kNever},
      {"one still in its delay: the delay ends first",
       [&](Engine&, Node& n) {
         TweenOptions o;
         o.delay = 1.5f;
         pulse(n, o);
       },
       1.5},
      {"beside a finite tween",
       [&](Engine&, Node& n) {
         pulse(n);
         MoveLocal(n, {1, 0, 0}, 5);
       },
       0},
      {"beside a component that updates every frame",
       [&](Engine&, Node& n) {
         pulse(n);
         n.AddComponent<Animator>();
       },
       0},
      {"beside a routine that waits a frame at a time",
       [&](Engine&, Node& n) {
         pulse(n);
         n.AddComponent<Reactor>().StartRoutine(EveryFrame());
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node& node = root->CreateChild(c.what);
    c.make(engine, node);
    const double idle = settle();
    if (std::isinf(c.expected)) {
      EXPECT_EQ(idle, kNever);
    } else {
      EXPECT_NEAR(idle, c.expected, 3.5 * kFrame);
    }
    if (c.expected == kAmbient) {
      EXPECT_EQ(engine.IdleSeconds(), 0) << "a host that does not sample";
    }
    engine.Destroy(node);
    engine.tweens().KillAll();
    engine.SetTimeScale(1);
    settle();
  }

  // Work that comes while it pulses is due at once, and a delayed call at its own time.
  Node& node = root->CreateChild("pulsing");
  pulse(node);
  ASSERT_NEAR(settle(), kAmbient, 1e-9);
  engine.RequestFrame();
  EXPECT_EQ(engine.IdleSeconds(kAmbient), 0);
  engine.Frame(kFrame);
  auto& reactor = node.AddComponent<Reactor>();
  engine.Frame(kFrame);
  EXPECT_EQ(engine.IdleSeconds(kAmbient), 0) << "the frame that started a component";
  engine.Frame(kFrame);
  reactor.Invoke("soon", 0.02f, [] {});
  EXPECT_EQ(engine.IdleSeconds(kAmbient), 0) << "a call made since the last frame";
  engine.Frame(0);
  engine.Frame(0);
  EXPECT_NEAR(engine.IdleSeconds(kAmbient), 0.02, 1e-6) << "the call is due before the pulse";
}

TEST_F(Idle, APostedStepOrARequestNeedsTheNextFrameAndThePostWakesTheHost) {
  static int wakes = 0;
  wakes = 0;
  engine.dispatcher().SetWakeHook([] { ++wakes; });
  ASSERT_EQ(Settle(), kNever);
  bool ran = false;
  engine.dispatcher().Post([&] { ran = true; });
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(engine.IdleSeconds(), 0);
  engine.Frame(kFrame);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Settle(), kNever);
  engine.RequestFrame();
  EXPECT_EQ(engine.IdleSeconds(), 0);
  engine.dispatcher().SetWakeHook(nullptr);
}

// A host that jumps from due time to due time sees what a host with a frame every 1/60 s sees:
// the same calls, at the same game times (within a frame per call), and an endless pulse that
// it samples 30 times a second shows at each frame the value it has at that game time.
TEST_F(Idle, FramesOnlyWhenDueGiveTheSameGameAsAFrameEverySixtiethOfASecond) {
  constexpr double kAmbient = 1.0 / 30;
  int frames = 0;
  auto play = [&frames](bool jump) {
    Engine e;
    std::vector<std::pair<std::string, double>> log;
    Node* pulsing = nullptr;
    e.screens().Register("S", [&](Screen& s) {
      pulsing = &s.CreateRoot("pulse");
      TweenOptions o;
      o.loops = -1;
      o.loopType = LoopType::Yoyo;
      o.ease = Ease::Linear;
      Scale(*pulsing, 2, 1, o);  // from 1 to 2 and back, a second each way
      auto& c = s.CreateRoot("r").AddComponent<Reactor>();
      c.Invoke("a", 0.75f, [&] {
        log.emplace_back("a", e.time());
        c.Invoke("b", 1.25f, [&] { log.emplace_back("b", e.time()); });
      });
      e.tweens().DelayedCall(1.5f, [&] { log.emplace_back("tween", e.time()); });
    });
    e.screens().LoadNow("S");
    double real = 0;
    frames = 0;
    while (real < 3) {
      const double idle = jump ? e.IdleSeconds(kAmbient) : 0;
      const float delta = static_cast<float>(std::max<double>(kFrame, std::min(idle, 3 - real)));
      e.Frame(delta);
      ++frames;
      real += delta;
      const double t = std::fmod(e.time(), 2.0);
      EXPECT_NEAR(pulsing->localScale(), t < 1 ? 1 + t : 3 - t, 1e-3) << "at " << e.time();
    }
    return log;
  };
  const auto every = play(false);
  EXPECT_GE(frames, 179);
  const auto jumping = play(true);
  EXPECT_LE(frames, 100) << "the pulse alone is sampled 30 times a second";
  ASSERT_EQ(every.size(), 3u);
  ASSERT_EQ(jumping.size(), every.size());
  for (std::size_t i = 0; i < every.size(); ++i) {
    EXPECT_EQ(jumping[i].first, every[i].first);
    // Each call comes at the first frame at or after its due time, so at most a frame late in
    // either host; "b" is due 1.25 s after "a" ran, so it may differ by two.
    EXPECT_NEAR(jumping[i].second, every[i].second, 2.01 * kFrame) << every[i].first;
  }
}

}  // namespace
}  // namespace engine
