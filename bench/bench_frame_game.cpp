// Frames of the whole composed game (the system screen with every module: hub, analytics,
// remote, settings, widgets; the gameplay screen on the bundled pack), headless, as the bot
// session starts it, beside the gameplay screen's own frame budget:
//   - a stroke frame: the pointer circles round the first marker of the level (one marker
//     touched, the level not solved), every frame a real one;
//   - a level-end frame: the frame in which the pointer lifts after a stroke through every
//     marker, with the level completing in it (progress saved, events logged, the solved
//     screen shown). The preferences store here keeps its values in memory, so the frame's
//     main-thread time excludes the commit, which is measured beside it on the SQLite store
//     the desktop uses (one SetInt: a committed, fsynced transaction).
// Allocations are counted at malloc level (counting_allocator.h) and told apart by frame:
// the steady frames in the middle of a stroke, the frames where the pointer goes down or up
// (a missed stroke plays its cue, which the bot session reports on its stream as JSON), and
// the frames of the connection check that runs every 5 s (its requests and their records).
//
// Goals: a stroke frame <= 1 % of 16.7 ms, 0 allocations per steady frame, the level-end
// frame <= 1 ms without the preferences commit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_break_manager.h"
#include "ads/demo_ad.h"
#include "app_options.h"
#include "backends/sqlite/sqlite_preferences.h"
#include "bench_support.h"
#include "bot_session.h"
#include "counting_allocator.h"
#include "engine/camera.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay_screen.h"
#include "network/network_connection.h"

namespace {

constexpr int kFramesPerStroke = 40;

struct Game {
  Game() : session(options, in, out) {
    if (!session.Start()) throw std::runtime_error("the game did not become ready");
    session.host().Frames(120);  // the level's entrance is over
  }
  app::GameplayParts parts() { return session.game().context().parts.Get<app::GameplayParts>(); }
  engine::Vec2 Screen(engine::Vec2 local) {
    const app::GameplayParts p = parts();
    const engine::Vec3 origin = p.board->pointHolder->WorldPosition();
    const engine::Vec3 s =
        p.camera->WorldToScreenPoint({origin.x + local.x, origin.y + local.y, 0});
    return {s.x, s.y};
  }
  std::vector<engine::Vec2> Points() {
    std::vector<engine::Vec2> points;
    for (engine::Image* marker : parts().board->currentPoints) {
      const engine::Vec3 p = marker->node().localPosition();
      points.push_back({p.x, p.y});
    }
    return points;
  }
  bool Solved() { return parts().board->answerImage->node().activeSelf(); }

  // One frame of an endless stroke circling the first marker.
  void StrokeFrame() {
    const engine::Vec2 centre = first;
    const int k = step % (kFramesPerStroke + 1);
    const float angle = 6.2832f * static_cast<float>(k) / kFramesPerStroke;
    const engine::Vec2 at{centre.x + 0.25f * std::cos(angle), centre.y + 0.25f * std::sin(angle)};
    auto& input = session.host().input;
    if (k == 0)
      input.Down(Screen(at));
    else if (k == kFramesPerStroke)
      input.Up();
    else
      input.Move(Screen(at));
    session.host().Frame();
    ++step;
  }

  app::AppOptions options;  // the session keeps a reference
  std::istringstream in;
  std::ostringstream out;
  app::BotSession session;
  engine::Vec2 first;
  long step = 0;
};

void BM_GameStrokeFrame(benchmark::State& state) {
  Game game;
  game.first = game.Points().front();
  for (int i = 0; i < 5 * (kFramesPerStroke + 1); ++i) game.StrokeFrame();
  for (auto _ : state) game.StrokeFrame();
  if (game.Solved()) state.SkipWithError("the stroke solved the level: not a steady frame");
}
BENCHMARK(BM_GameStrokeFrame);

// Each iteration: a stroke through every marker (not timed), then the timed frame in which
// the pointer lifts and the level completes, then Next and the next level's entrance.
void BM_GameLevelEndFrame(benchmark::State& state) {
  Game game;
  auto& host = game.session.host();
  for (auto _ : state) {
    state.PauseTiming();
    // From level 3 on, after 60 s of play, a level end shows an interstitial; its break
    // overlay takes every touch until the placeholder closes itself (a few seconds of real
    // time headless), so the next stroke waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((AdsBreakManager::catching() || DemoAd::shown()) &&
           std::chrono::steady_clock::now() < deadline)
      host.Frame();
    const std::vector<engine::Vec2> points = game.Points();
    host.input.Down(game.Screen(points.front()));
    host.Frame();
    for (std::size_t i = 1; i < points.size(); ++i) {
      for (int k = 1; k <= 4; ++k) {
        const float t = static_cast<float>(k) / 4;
        host.input.Move(game.Screen({points[i - 1].x + (points[i].x - points[i - 1].x) * t,
                                     points[i - 1].y + (points[i].y - points[i - 1].y) * t}));
        host.Frame();
      }
    }
    host.input.Up();
    state.ResumeTiming();
    host.Frame();
    state.PauseTiming();
    if (!game.Solved()) {
      state.SkipWithError("the stroke did not solve the level");
      break;
    }
    host.Frames(90);  // Next pops in
    if (engine::Button* next = game.parts().next) next->Click();
    host.Frames(120);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameLevelEndFrame)->Iterations(20);

// The commit the level end makes on the desktop: one SetInt on the SQLite store.
void BM_PreferencesCommit_Sqlite(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "onestroke-bench-prefs";
  std::filesystem::create_directories(dir);
  {
    backends::sqlite::SqlitePreferences prefs(dir / "prefs.db");
    int value = 0;
    for (auto _ : state) prefs.SetInt("game_level", ++value);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_PreferencesCommit_Sqlite)->Iterations(50);

// Allocations over endless strokes round the first marker, told apart by the frame they fall
// in: the frames in the middle of a stroke (the steady ones), the frames that begin or end a
// stroke (a missed stroke shakes the board and plays its cue, which the bot session reports
// on its stream), and the frames of the connection check that runs every few seconds (its
// HTTP requests, recorded by the session).
struct StrokeAllocations {
  long steadyFrames = 0, steady = 0;
  long edgeFrames = 0, edges = 0;
  long checkFrames = 0, checks = 0;
  bool solved = false;
};

StrokeAllocations CountStrokeAllocations(int strokes) {
  Game game;
  game.first = game.Points().front();
  for (int i = 0; i < 10 * (kFramesPerStroke + 1); ++i) game.StrokeFrame();
  StrokeAllocations counts;
  const long frames = strokes * (kFramesPerStroke + 1);
  auto checking = [] {
    return NetworkConnection::Instance && NetworkConnection::Instance->checking();
  };
  for (long i = 0; i < frames; ++i) {
    const int k = static_cast<int>(game.step % (kFramesPerStroke + 1));
    const bool edge = k == 0 || k == kFramesPerStroke;  // the pointer goes down or up
    const bool checkBefore = checking();
    const long before = bench::Allocations();
    game.StrokeFrame();
    const long made = bench::Allocations() - before;
    if (checkBefore || checking()) {
      ++counts.checkFrames;
      counts.checks += made;
    } else if (edge) {
      ++counts.edgeFrames;
      counts.edges += made;
    } else {
      ++counts.steadyFrames;
      counts.steady += made;
    }
  }
  counts.solved = game.Solved();
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double stroke = reporter.Find("BM_GameStrokeFrame");
  const double end = reporter.Find("BM_GameLevelEndFrame");
  const double commit = reporter.Find("BM_PreferencesCommit_Sqlite");
  constexpr double kStrokeBudgetNs = 166'700;  // 1 % of 16.7 ms
  constexpr double kEndBudgetNs = 1'000'000;
  std::printf("\nwhole composed game, headless\n");
  std::printf("  stroke frame     %10.0f ns   %.2f %% of the goal (%.0f ns): %s\n", stroke,
              100 * stroke / kStrokeBudgetNs, kStrokeBudgetNs,
              stroke > 0 && stroke <= kStrokeBudgetNs ? "met" : "NOT met");
  std::printf(
      "  level-end frame  %10.0f ns   %.2f %% of the goal (%.0f ns, preferences in memory): "
      "%s\n",
      end, 100 * end / kEndBudgetNs, kEndBudgetNs,
      end > 0 && end <= kEndBudgetNs ? "met" : "NOT met");
  std::printf("  the preferences commit on the SQLite store, apart: %.0f ns per write\n", commit);
  const StrokeAllocations a = CountStrokeAllocations(50);
  if (a.solved)
    std::printf("  (the circling stroke solved the level: the counts are not steady frames)\n");
  std::printf("  heap allocations over %ld steady stroke frames (goal 0): %ld\n", a.steadyFrames,
              a.steady);
  std::printf("  heap allocations at stroke starts and ends, %ld frames (missed-stroke cue): %ld\n",
              a.edgeFrames, a.edges);
  std::printf("  heap allocations in the %ld frames of the periodic connection check: %ld\n",
              a.checkFrames, a.checks);
  benchmark::Shutdown();
  return 0;
}
