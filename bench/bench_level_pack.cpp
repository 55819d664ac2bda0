// Start-up against the size of the level pack: 36 (the bundled pack), 1,000 and 10,000
// levels, generated at start into a temporary folder as copies of the bundled levels under
// new names (each copy with its own two pictures, so a big pack is as many files as a real
// one). The files are fresh, so every run reads from the page cache.
//
//   - desktop start: the game binary on SDL's dummy video driver, from spawning the process to
//     its "first frame presented" line (the lobby), as bench_desktop_start measures it (the
//     desktop game reads the catalogue on a worker while its window opens);
//   - composed start: the whole game as the bot session starts it (every module's set-up,
//     the permanent screen, the gameplay screen, frames until the first level is on the
//     board), in this process;
//   - pack start: what start-up does with the pack alone: the catalogue read and checked, the
//     stored level read, the gameplay screen built on it and its first frame;
//   - the peer, the eager loader: the same with every level file and picture read and
//     checked first (LoadLevelPack, as start-up did before levels were read when played);
//   - with ONESTROKE_PEER_BINARY set, the desktop start of that build of the game too (one
//     from before levels were read when played reads every level at start).
//
// Goal: start-up flat in the pack's size, 1,000 and 10,000 levels within 5 % of 36.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/backends/sdl/child_process.h"
#include "app_options.h"
#include "backends/headless/headless_host.h"
#include "bench_support.h"
#include "bot_session.h"
#include "gameplay/level_pack.h"
#include "gameplay/level_store.h"
#include "gameplay_screen.h"

namespace fs = std::filesystem;

namespace {

const int kSizes[] = {36, 1000, 10000};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// The generated packs, removed at exit.
class Packs {
 public:
  Packs()
      : root_(fs::temp_directory_path() / ("onestroke-bench-packs-" + std::to_string(getpid()))) {
    const fs::path bundled = fs::path(ONESTROKE_ASSETS_DIR) / "levels";
    const LevelPack source = LoadLevelPack(bundled);
    for (int size : kSizes) {
      const fs::path dir = Dir(size);
      fs::create_directories(dir);
      std::string catalogue = "{\"levels\": [";
      for (int i = 0; i < size; ++i) {
        const std::size_t k = static_cast<std::size_t>(i) % source.files.size();
        const std::string id = source.files[k].stem().string();
        char name[32];
        std::snprintf(name, sizeof name, "l%05d", i);
        fs::copy_file(bundled / (id + "_question.svg"),
                      dir / (std::string(name) + "_question.svg"));
        fs::copy_file(bundled / (id + "_answer.svg"), dir / (std::string(name) + "_answer.svg"));
        WriteText(
            dir / (std::string(name) + ".json"),
            Replace(ReadText(source.files[k]), "\"" + id + "_", std::string("\"") + name + "_"));
        catalogue += (i ? ", \"" : "\"") + std::string(name) + ".json\"";
      }
      WriteText(dir / "catalogue.json", catalogue + "]}\n");
      if (LoadLevelPack(dir).levels.size() != static_cast<std::size_t>(size))
        throw std::runtime_error("generated pack of " + std::to_string(size) + " is wrong");
    }
  }
  ~Packs() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path Dir(int size) const { return root_ / ("pack" + std::to_string(size)); }

 private:
  fs::path root_;
};

const Packs* packs = nullptr;

// Every desktop start measured, in seconds, by benchmark and pack size: their median is the
// figure (one slow spawn on a shared machine moves it less than a mean of a repetition).
std::map<std::string, std::vector<double>>& DesktopSamples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

double MedianMs(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return 1000 * v[v.size() / 2];
}

// The desktop game's start on the pack: spawn to the first frame on screen.
void DesktopStart(benchmark::State& state, const std::string& binary, const std::string& tag) {
  const fs::path dir = packs->Dir(static_cast<int>(state.range(0)));
  const fs::path data = dir.parent_path() / ("data-" + tag + std::to_string(state.range(0)));
  const std::vector<std::string> argv{binary, "--levels", dir.string(), "--data-dir",
                                      data.string()};
  const auto env = sdltest::EnvironmentWith({{"SDL_VIDEODRIVER", "dummy"},
                                             {"SDL_AUDIODRIVER", "dummy"},
                                             {"DISPLAY", std::nullopt},
                                             {"WAYLAND_DISPLAY", std::nullopt},
                                             {"XDG_DATA_HOME", data.string()}});
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sdltest::ChildProcess child(argv, env);
    if (!child.WaitFor(60,
                       [&] {
                         return child.exited() ||
                                child.err().find("first frame presented") != std::string::npos;
                       }) ||
        child.exited()) {
      state.SkipWithError(("no first frame: " + child.err()).c_str());
      break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    DesktopSamples()[tag + "/" + std::to_string(state.range(0))].push_back(seconds);
    child.Signal(SIGTERM);
    if (!child.Wait(20)) {
      state.SkipWithError("the game did not quit on SIGTERM");
      break;
    }
  }
}

// The whole game's start, as the bot session makes it, until the first level is on the board.
void BM_ComposedStart(benchmark::State& state) {
  app::AppOptions options;
  options.levelsDir = packs->Dir(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out;
    auto session = std::make_unique<app::BotSession>(options, in, out);
    if (!session->Start()) {
      state.SkipWithError("the game did not become ready");
      break;
    }
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
}

// Start-up's own work with the pack, as the gameplay module does it: the catalogue, the stored
// level, the gameplay screen on them and its first frame (the level put on the board).
void BM_PackStart(benchmark::State& state) {
  const fs::path dir = packs->Dir(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto host = std::make_unique<backends::headless::HeadlessHost>();
    LevelStore store(LoadLevelCatalogue(dir));
    store.Get(0);
    host->engine.screens().Register(
        app::kGameplayScreen, [store](engine::Screen& s) { app::BuildGameplayScreen(s, store); });
    host->engine.screens().LoadNow(app::kGameplayScreen);
    host->Frame();
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}

// The peer: every level read and checked before the screen is built.
void BM_PackStartEager(benchmark::State& state) {
  const fs::path dir = packs->Dir(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto host = std::make_unique<backends::headless::HeadlessHost>();
    auto pack = std::make_shared<const LevelPack>(LoadLevelPack(dir));
    host->engine.screens().Register(app::kGameplayScreen, [pack](engine::Screen& s) {
      app::BuildGameplayScreen(s, pack->levels);
    });
    host->engine.screens().LoadNow(app::kGameplayScreen);
    host->Frame();
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size : kSizes) b->Arg(size);
  b->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}
void DesktopSizes(benchmark::internal::Benchmark* b) {
  for (int size : kSizes) b->Arg(size);
  b->Repetitions(25)->Iterations(1)->UseManualTime()->ReportAggregatesOnly(true)->Unit(
      benchmark::kMillisecond);
}
BENCHMARK(BM_ComposedStart)->Apply(Sizes);
BENCHMARK(BM_PackStart)->Apply(Sizes);
BENCHMARK(BM_PackStartEager)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  // Repetitions interleaved in random order unless the command line says otherwise: the
  // machine is shared, and a noisy spell then lands on every size alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RegisterBenchmark("BM_DesktopStart", DesktopStart, std::string(ONESTROKE_BINARY),
                               std::string("game"))
      ->Apply(DesktopSizes);
  // ONESTROKE_PEER_BINARY: another build of the game started beside this one on the same
  // packs, e.g. one from before levels were read when played.
  const char* peer = std::getenv("ONESTROKE_PEER_BINARY");
  if (peer && *peer)
    benchmark::RegisterBenchmark("BM_DesktopStartPeer", DesktopStart, std::string(peer),
                                 std::string("peer"))
        ->Apply(DesktopSizes);
  Packs generated;
  packs = &generated;
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The reporter keeps each benchmark's median in its unit; desktop starts: all the samples'.
  auto us = [&reporter](const char* name, int size) {
    const std::string n = name;
    if (n.starts_with("BM_DesktopStart")) {
      const std::string tag = n == "BM_DesktopStart" ? "game" : "peer";
      return 1000 * MedianMs(DesktopSamples()[tag + "/" + std::to_string(size)]);
    }
    return reporter.Find(n + "/" + std::to_string(size) + "/");
  };
  std::printf("\nstart-up against the pack size (medians, us; goal: flat within 5 %%)\n");
  std::printf("%-20s %10s %10s %10s %10s %10s  %s\n", "", "36", "1,000", "10,000", "1,000/36",
              "10,000/36", "goal");
  for (const char* name : {"BM_DesktopStart", "BM_DesktopStartPeer", "BM_ComposedStart",
                           "BM_PackStart", "BM_PackStartEager"}) {
    const double a = us(name, 36), b = us(name, 1000), c = us(name, 10000);
    if (a == 0) continue;  // not run
    const bool peer = std::string(name) == "BM_PackStartEager";
    const bool met = a > 0 && b / a <= 1.05 && c / a <= 1.05;
    std::printf("%-20s %10.1f %10.1f %10.1f %10.3f %10.3f  %s\n", name + 3, a, b, c,
                a > 0 ? b / a : 0, a > 0 ? c / a : 0,
                peer ? "(the peer: every level read at start)"
                : std::string(name) == "BM_DesktopStartPeer" ? "(the peer binary)"
                : met                                        ? "met"
                                                             : "NOT met");
  }
  for (int size : kSizes) {
    const double lazy = us("BM_PackStart", size), eager = us("BM_PackStartEager", size);
    std::printf("pack start at %5d levels: eager %.1f us, lazy %.1f us (eager / lazy %.1f)\n", size,
                eager, lazy, lazy > 0 ? eager / lazy : 0);
  }
  benchmark::Shutdown();
  return 0;
}
