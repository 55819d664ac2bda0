// CPU time of the real windowed game while the screen stands still, beside its peer: the same
// binary with ONESTROKE_REDRAW_EVERY_FRAME=1, the loop that runs, draws and presents every
// frame whatever happens. Both run on SDL's dummy video driver and, when it is installed, on
// a real X server without a screen (Xvfb, software GL).
//
// One run of the game goes through three screens and measures each (MeasureCpu): the
// lobby, a level after Play (nothing moving), and the solved screen after a stroke through the
// first level's points (confetti over, the Next button pulsing for ever: an endless tween,
// which the game samples at its ambient rate of 24 frames a second while its peer draws all 60;
// DesktopHostOptions::ambientFrameRate). The pointer is fed
// through ONESTROKE_POINTER_FD (backends/sdl/pointer_feed.h), since no outside tool moves a
// mouse on the dummy driver; positions come from the screens' own builders and camera. CPU
// time is the sum over the process's threads of /proc/PID/task/*/schedstat (nanoseconds).
// The runs interleave: repetition by repetition, each driver, the game then its peer.
//
// Goals: a still level and the lobby <= 3 % of one core; the solved screen <= 1/2 of the peer.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../tests/app/window_points.h"
#include "../tests/backends/sdl/child_process.h"

namespace {

namespace fs = std::filesystem;
using sdltest::ChildProcess;

constexpr int kRepetitions = 5;
constexpr double kMeasureSeconds = 0.8;  // short: 20 runs stay within a few minutes
constexpr int kWindows = 3;              // per screen; the median counts (MeasureCpu)
constexpr int kWidth = 540, kHeight = 960;
constexpr int kFeedFd = 0;  // the game's standard input, a pipe the benchmark writes
const char* const kScreens[] = {"lobby", "still_level", "solved"};

using windowpoints::Point;

// Nanoseconds of CPU the process's threads have used so far.
double CpuNanoseconds(pid_t pid) {
  double total = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = opendir(dir.c_str());
  if (!tasks) return 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + entry->d_name + "/schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  closedir(tasks);
  return total;
}

// Percent of one core the process uses over kMeasureSeconds: the median of kWindows windows
// in a row. The game checks its connection every 5 s (HTTPS probes on a worker, whatever the
// screen shows); the windows span less than that, so at most one of them holds a check and the
// median is the screen's own cost.
double MeasureCpu(ChildProcess& game) {
  std::vector<double> windows;
  for (int i = 0; i < kWindows; ++i) {
    const double before = CpuNanoseconds(game.pid());
    const auto start = std::chrono::steady_clock::now();
    game.WaitFor(kMeasureSeconds, [] { return false; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    windows.push_back((CpuNanoseconds(game.pid()) - before) / (seconds * 1e9) * 100);
  }
  std::sort(windows.begin(), windows.end());
  return windows[windows.size() / 2];
}

std::string Stroke(const std::vector<Point>& points) {
  std::string lines =
      "move " + std::to_string(points[0].first) + " " + std::to_string(points[0].second) + "\n";
  lines +=
      "down " + std::to_string(points[0].first) + " " + std::to_string(points[0].second) + "\n";
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [ax, ay] = points[i - 1];
    const auto [bx, by] = points[i];
    const int steps = std::max(1, static_cast<int>(std::hypot(bx - ax, by - ay) / 12));
    for (int k = 1; k <= steps; ++k)
      lines += "move " + std::to_string(ax + (bx - ax) * k / steps) + " " +
               std::to_string(ay + (by - ay) * k / steps) + "\n";
  }
  lines += "up " + std::to_string(points.back().first) + " " +
           std::to_string(points.back().second) + "\n";
  return lines;
}

struct Run {
  std::map<std::string, double> percent;  // screen -> % of one core
};

Run RunOnce(const std::vector<std::string>& env, const fs::path& data) {
  static const Point play = windowpoints::PlayInWindow(kHeight);
  static const std::vector<Point> points =
      windowpoints::FirstLevelInWindow(ONESTROKE_ASSETS_DIR, kHeight);
  std::error_code ignored;
  fs::remove_all(data, ignored);
  ChildProcess game({ONESTROKE_BINARY, "--data-dir", data.string(), "--window",
                     std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                    env, -1, /*pipedInput=*/true);
  auto has = [&](const char* text) { return game.err().find(text) != std::string::npos; };
  if (!game.WaitFor(30, [&] { return game.exited() || has("first frame presented"); }) ||
      game.exited())
    throw std::runtime_error("the game showed no frame: " + game.err());
  Run run;
  game.WaitFor(2.6, [] { return false; });  // the start screen gives way to the lobby, which loads
  run.percent["lobby"] = MeasureCpu(game);

  const std::string click = "move " + std::to_string(play.first) + " " +
                            std::to_string(play.second) + "\ndown " + std::to_string(play.first) +
                            " " + std::to_string(play.second) + "\nup " +
                            std::to_string(play.first) + " " + std::to_string(play.second) + "\n";
  for (int attempt = 0; attempt < 10 && !has("level_start"); ++attempt) {
    game.WriteInput(click.substr(0, click.find('\n') + 1));
    game.WaitFor(0.05, [] { return false; });
    game.WriteInput(click.substr(click.find('\n') + 1));
    game.WaitFor(1.0, [&] { return has("level_start"); });
  }
  if (!has("level_start")) throw std::runtime_error("Play did not start a level: " + game.err());
  game.WaitFor(0.6, [] { return false; });  // the board comes in
  run.percent["still_level"] = MeasureCpu(game);

  for (int attempt = 0; attempt < 3 && !has("level_complete"); ++attempt) {
    // Paced as a hand moves: the board reads the pointer once per frame.
    std::string lines = Stroke(points);
    for (std::size_t at = 0, nl; (nl = lines.find('\n', at)) != std::string::npos; at = nl + 1) {
      game.WriteInput(lines.substr(at, nl + 1 - at));
      game.WaitFor(0.017, [] { return false; });
    }
    game.WaitFor(3, [&] { return has("level_complete"); });
  }
  if (!has("level_complete")) throw std::runtime_error("the stroke solved nothing: " + game.err());
  // The confetti starts 0.3 s after the level's end and plays 2 s; then only Next pulses.
  game.WaitFor(3.0, [] { return false; });
  run.percent["solved"] = MeasureCpu(game);

  game.Signal(SIGTERM);
  if (!game.Wait(20)) throw std::runtime_error("the game did not quit on SIGTERM");
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);  // no registered benchmarks: the runs are below
  signal(SIGPIPE, SIG_IGN);
  std::string pattern = (fs::temp_directory_path() / "onestroke-idle-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir(pattern);

  const std::map<std::string, std::optional<std::string>> common{
      {"SDL_AUDIODRIVER", "dummy"},
      {"XDG_DATA_HOME", dir.string()},
      {"ONESTROKE_POINTER_FD", std::to_string(kFeedFd)}};
  std::vector<std::pair<std::string, std::map<std::string, std::optional<std::string>>>> drivers;
  auto dummy = common;
  dummy["SDL_VIDEODRIVER"] = "dummy";
  dummy["DISPLAY"] = std::nullopt;
  dummy["WAYLAND_DISPLAY"] = std::nullopt;
  drivers.emplace_back("dummy", dummy);

  sdltest::XServer xvfb;
  if (sdltest::OnPath("Xvfb")) {
    xvfb = sdltest::StartXvfb();
    if (!xvfb.display.empty()) {
      auto x = common;
      x["DISPLAY"] = xvfb.display;
      x["SDL_VIDEODRIVER"] = std::nullopt;
      x["WAYLAND_DISPLAY"] = std::nullopt;
      drivers.emplace_back("xvfb", x);
    } else {
      std::fprintf(stderr, "Xvfb did not start; measuring on the dummy driver only\n");
    }
  } else {
    std::fprintf(stderr, "no Xvfb; measuring on the dummy driver only\n");
  }

  // results[driver][mode][screen]: one figure per repetition.
  std::map<std::string, std::map<std::string, std::map<std::string, std::vector<double>>>> results;
  int failures = 0;
  for (int rep = 0; rep < kRepetitions; ++rep) {
    for (const auto& [driver, base] : drivers) {
      for (const char* mode : {"on_change", "every_frame"}) {
        auto env = base;
        env["ONESTROKE_REDRAW_EVERY_FRAME"] = std::string(mode) == "every_frame" ? "1" : "0";
        try {
          const Run run = RunOnce(sdltest::EnvironmentWith(env), dir / "data");
          for (const auto& [screen, percent] : run.percent) {
            results[driver][mode][screen].push_back(percent);
            std::printf("Idle/%s/%s/%s/rep%d %6.2f %% of one core\n", driver.c_str(), mode,
                        screen.c_str(), rep, percent);
          }
        } catch (const std::exception& e) {
          ++failures;
          std::fprintf(stderr, "Idle/%s/%s/rep%d failed: %s\n", driver.c_str(), mode, rep,
                       e.what());
        }
        std::fflush(stdout);
      }
    }
  }

  std::printf(
      "\nCPU of one core per screen (median of %d windows of %.1f s), medians of %d interleaved "
      "runs\n",
      kWindows, kMeasureSeconds, kRepetitions);
  for (const auto& [driver, base] : drivers) {
    auto& modes = results[driver];
    std::printf("%s driver\n", driver.c_str());
    for (const char* screen : kScreens) {
      const double now = Median(modes["on_change"][screen]);
      const double peer = Median(modes["every_frame"][screen]);
      const bool solved = std::string(screen) == "solved";
      const bool met = solved ? now <= peer / 2 : now <= 3.0;
      std::printf(
          "  %-12s drawn on change %6.2f %%   every frame %6.2f %%   ratio %.3f   goal %s "
          "%s\n",
          screen, now, peer, peer > 0 ? now / peer : 0,
          solved ? "<= 1/2 of every frame" : "<= 3 % of one core", met ? "met" : "NOT met");
    }
  }
  if (xvfb.process) xvfb.process->Signal(SIGTERM);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return failures == 0 ? 0 : 1;
}
