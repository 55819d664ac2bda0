// The gameplay screen's frame during a stroke over a 50-marker level, beside the same screen's
// idle frame, against the goal of 1% of a 60 Hz frame (166 us); and the heap allocations of
// steady stroke frames, which must be zero (markers are pooled, the line is reused).
//
// A stroke here runs along one row of the 10 x 5 marker grid (10 markers touched, fewer than
// the 26 that solve the level), then lifts; the next stroke takes the next row. Every frame is
// a real one: pointer through the camera, the drawing input, contacts, hidden markers.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "counting_allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "gameplay/gameplay_manager.h"
#include "gameplay_screen.h"
#include "engine/camera.h"
#include "backends/headless/headless_host.h"
#include "engine/tween.h"


namespace {

constexpr int kColumns = 10, kRows = 5;
constexpr int kFramesPerRow = 40;

LevelData GridLevel() {
  LevelData level;
  level.questionSprite = {"bench_question", 8, 8};
  level.answerSprite = {"bench_answer", 8, 8};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      level.positions.push_back({-3.6f + 0.8f * c, -2.0f + 1.0f * r});
  return level;
}

// The gameplay screen with one 50-marker level, and a stroke that runs row after row.
struct StrokeScene {
  StrokeScene() {
    host.engine.tweens().SetCapacity(256);
    host.engine.screens().Register(app::kGameplayScreen, [this](engine::Screen& s) {
      parts = app::BuildGameplayScreen(s, {GridLevel()});
    });
    host.engine.screens().LoadNow(app::kGameplayScreen);
    host.Frame();
  }
  engine::Vec2 Screen(float x, float y) const {
    const engine::Vec3 s = parts.camera->WorldToScreenPoint({x, y, 0});
    return {s.x, s.y};
  }
  // One frame of the endless stroke cycle.
  void StrokeFrame() {
    const int row = (step / (kFramesPerRow + 1)) % kRows;
    const int k = step % (kFramesPerRow + 1);
    const float y = -2.0f + 1.0f * row;
    if (k == 0) {
      host.input.Down(Screen(-4.2f, y));
    } else if (k == kFramesPerRow) {
      host.input.Up();
    } else {
      host.input.Move(Screen(-4.2f + 8.4f * k / kFramesPerRow, y));
    }
    host.Frame();
    ++step;
  }
  bool Solved() const { return parts.board->answerImage->node().activeSelf(); }

  backends::headless::HeadlessHost host;
  app::GameplayParts parts;
  long step = 0;
};

void BM_GameplayStrokeFrame_50Markers(benchmark::State& state) {
  StrokeScene scene;
  for (int i = 0; i < 5 * (kFramesPerRow + 1); ++i) scene.StrokeFrame();
  for (auto _ : state) scene.StrokeFrame();
  if (scene.Solved()) state.SkipWithError("the stroke solved the level: not a steady frame");
}
BENCHMARK(BM_GameplayStrokeFrame_50Markers);

void BM_GameplayIdleFrame_50Markers(benchmark::State& state) {
  StrokeScene scene;
  scene.host.Frames(10);
  for (auto _ : state) scene.host.Frame();
}
BENCHMARK(BM_GameplayIdleFrame_50Markers);

// Allocations over `strokes` whole strokes after a warm-up that brought every buffer to size.
long SteadyStrokeAllocations(int strokes, int* touched) {
  StrokeScene scene;
  for (int i = 0; i < 10 * (kFramesPerRow + 1); ++i) scene.StrokeFrame();
  int hidden = 0;
  const long before = bench::Allocations();
  for (int i = 0; i < strokes * (kFramesPerRow + 1); ++i) {
    scene.StrokeFrame();
    if (scene.step % (kFramesPerRow + 1) == kFramesPerRow) {  // just before the lift
      for (auto* m : scene.parts.board->currentPoints) hidden += !m->node().activeSelf();
    }
  }
  const long made = bench::Allocations() - before;
  *touched = hidden;
  return scene.Solved() ? -1 : made;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto find = [&](const std::string& prefix) { return reporter.Find(prefix); };
  const double stroke = find("BM_GameplayStrokeFrame_50Markers");
  const double idle = find("BM_GameplayIdleFrame_50Markers");
  constexpr double kBudgetNs = 166'000;  // 1% of a 60 Hz frame
  std::printf("\n%-40s %12s %12s %10s %10s\n", "gameplay frame, 50 markers", "stroke ns", "idle ns",
              "ratio", "of goal");
  std::printf("%-40s %12.0f %12.0f %10.2f %9.2f%%\n", "one frame during a stroke", stroke, idle,
              idle > 0 ? stroke / idle : 0, 100 * stroke / kBudgetNs);
  std::printf("goal: a stroke frame within %.0f ns (1%% of 16.7 ms): %s\n", kBudgetNs,
              stroke > 0 && stroke <= kBudgetNs ? "met" : "NOT met");
  int touched = 0;
  const long allocations = SteadyStrokeAllocations(50, &touched);
  std::printf("heap allocations in 50 steady strokes (%d markers touched, goal 0): %ld\n", touched,
              allocations);
  benchmark::Shutdown();
  return 0;
}
