// Start-up of the desktop game beside its peer, an empty SDL2 program (a window, a renderer,
// one present; bench/empty_sdl), both started as processes on the same video driver: SDL's
// dummy driver, and a real X server without a screen (Xvfb) when one is installed.
//
// Measured per run: the time from spawning the process to its "first frame presented" line on
// standard error, and its peak resident memory (getrusage of the child) after 1.5 s of running,
// which covers the game's first screen with its pictures decoded. The game reports at exit how
// many bytes of decoded pictures, text and sound it holds.
//
// Goals: the game's first frame within 1.5 x the empty program's time, and its peak resident
// memory within 1.25 x the empty program's plus the decoded size of the assets it loaded.
// The summary after the benchmark table prints both figures side by side and the ratios, the
// shared objects each process has mapped when its first frame is up, and the floor that the
// game binary's shared libraries alone make (it links SDL2, SDL_ttf with FreeType and
// HarfBuzz, SQLite and sd-bus, and carries its own copy of the C++ runtime; the cues are mixed
// on SDL2's own audio device). Not linked, loaded later off the main thread: SDL_image and its
// decoders, by the picture worker at the first picture (the lobby's, about two seconds in, so
// not in these figures); libcurl and its TLS stack with the HTTP module,
// libonestroke_http.so, at the first request, which on the default assets is the connectivity
// monitor's first probe as the first screen starts, so they are in the peak memory (about
// 8 MiB of it) but not in the floor. The event store is opened by its own writer thread; the
// level catalogue, the cues (read and decoded), the preferences store and the font are made
// ready on workers while the window and its renderer are made. docs/engine.md ("What the
// desktop start does before the first frame") lists what is left before the first present.
//
// Where it lands on this machine (medians of 15 runs, 3 interleaved repetitions of 5; four
// runs): on the dummy driver the first frame at 1.35 to 1.50 x the empty program (8.3 to
// 8.7 ms against 5.6 to 6.4 ms; 1.52 to 1.68 x before the workers), at the goal with little to
// spare; most of what is left passes before main(), in the dynamic loader (about 5.3 ms,
// against 3.4 ms for SDL2 alone). Under Xvfb 1.0 to 1.25 x. Peak memory misses its goal: 2.2 x the budget on the dummy driver, 1.1 x under
// Xvfb; libcurl with its TLS stack alone is about 8.8 MiB of the dummy driver's 28.5 MiB, and
// the game binary's code, SDL_ttf's libraries and SQLite about 7 MiB more.
//   build/bench/bench_desktop_start --benchmark_repetitions=3
//       --benchmark_enable_random_interleaving=true
//
// The third figure of the desktop game's speed, input to screen (the line's newest point drawn
// in the frame that received the pointer position), is a property of the frame order and is
// checked by DesktopHostTest.TheNewestPointerPositionIsDrawnInTheFrameItArrived.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../tests/backends/sdl/child_process.h"

namespace {

namespace fs = std::filesystem;
using sdltest::ChildProcess;

struct Sample {
  double firstFrameSeconds = 0;
  double peakMiB = 0;
  double decodedMiB = 0;
  double sharedObjects = 0;  // mapped when the first frame was presented
};

// The distinct shared objects in a running process's address space.
double SharedObjectsMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const auto path = line.find('/');
    if (path == std::string::npos) continue;
    const std::string file = line.substr(path);
    if (file.find(".so") != std::string::npos) files.insert(file);
  }
  return static_cast<double>(files.size());
}

std::map<std::string, std::vector<Sample>>& Results() {
  static std::map<std::string, std::vector<Sample>> results;
  return results;
}

const fs::path& DataDir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "onestroke-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return fs::path(pattern);
  }();
  return dir;
}

Sample RunOnce(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child(argv, env);
  if (!child.WaitFor(60,
                     [&] {
                       return child.exited() ||
                              child.err().find("first frame presented") != std::string::npos;
                     }) ||
      child.exited())
    throw std::runtime_error(argv[0] + " showed no frame: " + child.err());
  Sample s;
  s.firstFrameSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  s.sharedObjects = SharedObjectsMapped(child.pid());
  child.WaitFor(1.5, [] { return false; });  // let the first screen load its pictures
  child.Signal(SIGTERM);
  if (!child.Wait(20)) throw std::runtime_error(argv[0] + " did not quit on SIGTERM");
  s.peakMiB = static_cast<double>(child.usage().ru_maxrss) / 1024;  // ru_maxrss is in KiB
  const std::string marker = "decoded assets held at exit: ";
  if (const auto at = child.err().find(marker); at != std::string::npos)
    s.decodedMiB = std::stod(child.err().substr(at + marker.size())) / (1024 * 1024);
  return s;
}

// The game binary's libraries alone: `onestroke --version` loads and initialises every shared
// library the game links and exits; spawn to exit and its peak memory are the floor under the
// game's figures.
Sample RunLibrariesOnly(const std::vector<std::string>& env) {
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child({ONESTROKE_BINARY, "--version"}, env);
  if (!child.Wait(30)) throw std::runtime_error("onestroke --version did not end");
  Sample s;
  s.firstFrameSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  s.peakMiB = static_cast<double>(child.usage().ru_maxrss) / 1024;
  return s;
}

void Register(const std::string& driver, const std::string& program, std::vector<std::string> argv,
              std::vector<std::string> env) {
  const std::string name = "DesktopStart/" + program + "/" + driver;
  benchmark::RegisterBenchmark(name.c_str(),
                               [name, argv, env](benchmark::State& state) {
                                 double peak = 0, decoded = 0;
                                 for (auto _ : state) {
                                   const Sample s =
                                       argv.empty() ? RunLibrariesOnly(env) : RunOnce(argv, env);
                                   state.SetIterationTime(s.firstFrameSeconds);
                                   Results()[name].push_back(s);
                                   peak = std::max(peak, s.peakMiB);
                                   decoded = std::max(decoded, s.decodedMiB);
                                 }
                                 state.counters["peak_rss_MiB"] = peak;
                                 state.counters["decoded_MiB"] = decoded;
                               })
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Summary(const std::string& driver) {
  const auto& empty = Results()["DesktopStart/empty_sdl/" + driver];
  const auto& game = Results()["DesktopStart/game/" + driver];
  if (empty.empty() || game.empty()) return;
  auto column = [](const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    return Median(v);
  };
  const double emptyTime = column(empty, &Sample::firstFrameSeconds) * 1000;
  const double gameTime = column(game, &Sample::firstFrameSeconds) * 1000;
  const double emptyPeak = column(empty, &Sample::peakMiB);
  const double gamePeak = column(game, &Sample::peakMiB);
  const double decoded = column(game, &Sample::decodedMiB);
  const double budget = 1.25 * emptyPeak + decoded;
  const auto& floor = Results()["DesktopStart/libraries_only/" + driver];
  std::printf("\n%s driver (medians of %zu runs each)\n", driver.c_str(), game.size());
  std::printf("  first frame   empty SDL2 %7.1f ms   game %7.1f ms   ratio %.2f (goal <= 1.50)\n",
              emptyTime, gameTime, emptyTime > 0 ? gameTime / emptyTime : 0);
  std::printf(
      "  peak memory   empty SDL2 %7.1f MiB  game %7.1f MiB  ratio %.2f; decoded assets "
      "%.1f MiB; game / (1.25 x empty + decoded) = %.2f (goal <= 1.00)\n",
      emptyPeak, gamePeak, emptyPeak > 0 ? gamePeak / emptyPeak : 0, decoded,
      budget > 0 ? gamePeak / budget : 0);
  std::printf("  shared objects mapped at the first frame: empty SDL2 %.0f, game %.0f\n",
              column(empty, &Sample::sharedObjects), column(game, &Sample::sharedObjects));
  if (!floor.empty())
    std::printf("  the game binary's libraries alone (--version): %.1f ms to exit, %.1f MiB peak\n",
                column(floor, &Sample::firstFrameSeconds) * 1000, column(floor, &Sample::peakMiB));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<std::string> game{ONESTROKE_BINARY, "--data-dir",
                                      (DataDir() / "data").string()};
  const std::vector<std::string> empty{ONESTROKE_EMPTY_SDL};
  const std::map<std::string, std::optional<std::string>> common{
      {"SDL_AUDIODRIVER", "dummy"}, {"XDG_DATA_HOME", DataDir().string()}};

  std::vector<std::string> drivers{"dummy"};
  auto dummy = common;
  dummy["SDL_VIDEODRIVER"] = "dummy";
  dummy["DISPLAY"] = std::nullopt;
  dummy["WAYLAND_DISPLAY"] = std::nullopt;
  Register("dummy", "empty_sdl", empty, sdltest::EnvironmentWith(dummy));
  Register("dummy", "game", game, sdltest::EnvironmentWith(dummy));
  Register("dummy", "libraries_only", {}, sdltest::EnvironmentWith(dummy));

  sdltest::XServer xvfb;
  if (sdltest::OnPath("Xvfb")) {
    xvfb = sdltest::StartXvfb();
    if (!xvfb.display.empty()) {
      auto x = common;
      x["DISPLAY"] = xvfb.display;
      x["SDL_VIDEODRIVER"] = std::nullopt;
      x["WAYLAND_DISPLAY"] = std::nullopt;
      drivers.push_back("xvfb");
      Register("xvfb", "empty_sdl", empty, sdltest::EnvironmentWith(x));
      Register("xvfb", "game", game, sdltest::EnvironmentWith(x));
    } else {
      std::fprintf(stderr, "Xvfb did not start; measuring on the dummy driver only\n");
    }
  } else {
    std::fprintf(stderr, "no Xvfb; measuring on the dummy driver only\n");
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& driver : drivers) Summary(driver);
  if (xvfb.process) xvfb.process->Signal(SIGTERM);
  std::error_code ignored;
  fs::remove_all(DataDir(), ignored);
  return 0;
}
