// One headless frame with 200 idle components, beside the floor of a plain loop of
// 200 virtual calls; and the heap allocations of a steady frame (running tweens,
// waiting routines, a moving collider over markers, a delayed call pending), which
// must be zero.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "counting_allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"


namespace {

// The two timed cases do the same 200 trivial updates, one through Engine::Frame and one through a
// bare loop, so their ratio shows what the engine adds per frame. The allocation count runs apart
// from the benchmark library: SteadyFrameAllocations builds its own engine and busy screen, warms
// it up, and takes the difference of a running counter around the measured frames. Engine time
// advances by the fixed step below, not by the clock.
constexpr float kFrame = 1.0f / 60;

struct Idle : engine::Component {
  int ticks = 0;
  void Update() override { ++ticks; }
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainIdle : PlainBase {
  int ticks = 0;
  void Update() override { ++ticks; }
};

void BM_EngineFrame_200IdleComponents(benchmark::State& state) {
  engine::Engine e;
  e.screens().Register("idle", [](engine::Screen& s) {
    for (int i = 0; i < 200; ++i) s.CreateRoot("n" + std::to_string(i)).AddComponent<Idle>();
  });
  e.screens().LoadNow("idle");
  // One untimed frame keeps first-frame work out of the measurement.
  e.Frame(kFrame);
  for (auto _ : state) e.Frame(kFrame);
}
BENCHMARK(BM_EngineFrame_200IdleComponents);

void BM_PlainLoop_200VirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < 200; ++i) objects.push_back(std::make_unique<PlainIdle>());
  for (auto _ : state) {
    for (auto& o : objects) o->Update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLoop_200VirtualCalls);

// A busy but steady scene: nothing is created or destroyed while it is measured.
struct Waiter : engine::Component {
  void Start() override {
    // The lambda is a temporary that dies at the end of this statement while its coroutine lives
    // on, so it must stay free of captures.
    StartRoutine([]() -> engine::Routine {
      while (true) co_await engine::NextFrame();
    }());
    StartRoutine([]() -> engine::Routine {
      while (true) co_await engine::WaitForSeconds(0.5f);
    }());
    // The delay dwarfs the 20 s of engine time in the 1200 frames run here, so the call stays
    // pending.
    Invoke("later", 1e6f, [] {});
  }
};

struct Stroke : engine::Component {
  float t = 0;
  void Update() override {
    t += 0.05f;
    // x moves from -5 to 4.9 in steps of 0.1, one step about every two frames, then wraps after
    // about 200. At t = 1 the cast gives 10, so x is -4; at t = 10 the remainder is 0 and x is
    // back at -5.
    node().SetLocalPosition({-5 + static_cast<float>(static_cast<int>(t * 10) % 100) / 10, 0, 0});
  }
};

long SteadyFrameAllocations(int frames) {
  engine::Engine e;
  e.tweens().SetCapacity(256);
  e.screens().Register("busy", [](engine::Screen& s) {
    for (int i = 0; i < 200; ++i) {
      engine::Node& n = s.CreateRoot("n" + std::to_string(i));
      n.AddComponent<Idle>();
      if (i % 10 == 0) n.AddComponent<Waiter>();
      if (i < 50) {
        // Markers stand from -5 to 4.8, inside the cursor's sweep.
        n.SetLocalPosition({-5 + i * 0.2f, 0, 0});
        n.AddComponent<engine::CircleCollider>(0.1f, false);
        auto& image = n.AddComponent<engine::Image>();
        engine::TweenOptions loop;
        // One 0.5 s pass lasts 30 frames, so the fades must repeat to be running while allocations
        // are counted.
        loop.loops = -1;
        loop.loopType = engine::LoopType::Yoyo;
        engine::Fade(image, 0, 0.5f, loop);
      }
    }
    engine::Node& cursor = s.CreateRoot("cursor");
    cursor.AddComponent<engine::CircleCollider>(0.1f, true);
    cursor.AddComponent<Stroke>();
  });
  e.screens().LoadNow("busy");
  // 600 frames are 10 s, enough for about three cursor sweeps and twenty 0.5 s waits.
  for (int i = 0; i < 600; ++i) e.Frame(kFrame);  // warm up: every buffer at its size
  const long before = bench::Allocations();
  for (int i = 0; i < frames; ++i) e.Frame(kFrame);
  // The difference is taken before the engine is destroyed, so teardown is not counted.
  return bench::Allocations() - before;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto find = [&](const std::string& prefix) { return reporter.Find(prefix); };
  const double ours = find("BM_EngineFrame_200IdleComponents");
  const double floor = find("BM_PlainLoop_200VirtualCalls");
  std::printf("\n%-44s %12s %12s %8s\n", "frame", "engine ns", "plain ns", "ratio");
  std::printf("%-44s %12.0f %12.0f %8.2f\n", "200 idle components, one frame", ours, floor,
              floor > 0 ? ours / floor : 0);
  // Runs whatever benchmark filter was given; the count is printed and does not affect the exit
  // status.
  const long allocations = SteadyFrameAllocations(600);
  std::printf("heap allocations in 600 steady frames (goal 0): %ld\n", allocations);
  benchmark::Shutdown();
  return 0;
}
