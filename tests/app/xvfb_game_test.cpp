// The real binary in a real window: an X server without a screen (Xvfb), the mouse driven by
// xdotool (Play in the lobby, then a stroke through the first level's hidden points), the
// window closed with Ctrl+Q, and the progress read back from the save file. Every wait is
// bounded. Where things are on the screen comes from the screens' own builders and camera.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/child_process.h"
#include "backends/sqlite/sqlite_preferences.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "gameplay/level_pack.h"
#include "gameplay_screen.h"
#include "lobby_screen.h"

namespace {

namespace fs = std::filesystem;
using sdltest::ChildProcess;
using sdltest::EnvironmentWith;
using sdltest::OnPath;

constexpr int kWindowWidth = 540, kWindowHeight = 960;

// A world point in window pixels, through `camera` (a window of the display's size shows the
// display one to one).
std::pair<int, int> InWindow(const engine::Camera& camera, engine::Vec3 world) {
  const engine::Vec3 s = camera.WorldToScreenPoint(world);
  return {static_cast<int>(std::lround(s.x)), kWindowHeight - static_cast<int>(std::lround(s.y))};
}

// The first level's points: the board's point holder sits at the gameplay camera's origin.
std::vector<std::pair<int, int>> FirstLevelInWindow(const fs::path& assets) {
  const LevelPack pack = LoadLevelPack(assets / "levels");
  engine::Engine engine;
  engine.screens().Register("View", [](engine::Screen& s) {
    s.CreateRoot("Camera").AddComponent<engine::Camera>(app::BoardLayout::kOrthographicSize);
  });
  engine::Camera& camera =
      *engine.screens().LoadNow("View").Find("Camera")->GetComponent<engine::Camera>();
  std::vector<std::pair<int, int>> pixels;
  for (engine::Vec2 p : pack.levels.front().positions)
    pixels.push_back(InWindow(camera, {p.x, p.y, 0}));
  return pixels;
}

// The lobby's Play button, from the lobby's own builder.
std::pair<int, int> PlayInWindow() {
  engine::Engine engine;
  app::LobbyParts lobby;
  engine.screens().Register(app::kLobbyScreen,
                            [&lobby](engine::Screen& s) { lobby = app::BuildLobbyScreen(s); });
  engine.screens().LoadNow(app::kLobbyScreen);
  return InWindow(*lobby.camera, lobby.play->node().WorldPosition());
}

// One xdotool run: press on the first point, drag through the others in small steps, release.
std::vector<std::string> StrokeCommand(const std::string& window,
                                       const std::vector<std::pair<int, int>>& points) {
  std::vector<std::string> argv{"xdotool"};
  auto move = [&](int x, int y) {
    for (std::string a :
         {std::string("mousemove"), std::string("--window"), window, std::to_string(x),
          std::to_string(y), std::string("sleep"), std::string("0.03")})
      argv.push_back(a);
  };
  move(points[0].first, points[0].second);
  argv.insert(argv.end(), {"mousedown", "1", "sleep", "0.1"});
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [ax, ay] = points[i - 1];
    const auto [bx, by] = points[i];
    const int steps = std::max(1, static_cast<int>(std::hypot(bx - ax, by - ay) / 6));
    for (int k = 1; k <= steps; ++k) move(ax + (bx - ax) * k / steps, ay + (by - ay) * k / steps);
  }
  argv.insert(argv.end(), {"sleep", "0.1", "mouseup", "1"});
  return argv;
}

TEST(DesktopGameXvfb, PlaysTheFirstLevelWithTheMouseAndKeepsTheProgress) {
  if (!OnPath("Xvfb") || !OnPath("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is missing (Debian packages xvfb and xdotool; "
                    "scripts/test.sh installs them)";
  desktoptest::TempDir dir;
  const auto points = FirstLevelInWindow(ONESTROKE_ASSETS_DIR);
  const auto play = PlayInWindow();

  const sdltest::XServer xvfb = sdltest::StartXvfb();
  ASSERT_FALSE(xvfb.display.empty()) << "Xvfb did not start: " << xvfb.process->err();
  const std::string& display = xvfb.display;
  // In the sanitizer build the game's own exit would fail on leaks inside the X and D-Bus
  // client libraries that SDL loads; our code's leaks are checked by the in-process tests.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions =
      std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
  const auto env = EnvironmentWith({{"DISPLAY", display},
                                    {"WAYLAND_DISPLAY", std::nullopt},
                                    {"SDL_VIDEODRIVER", std::nullopt},
                                    {"SDL_AUDIODRIVER", "dummy"},
                                    {"ASAN_OPTIONS", asanOptions}});
  auto xdotool = [&env](const std::vector<std::string>& argv) {
    ChildProcess run(argv, env);
    if (!run.Wait(30)) ADD_FAILURE() << "xdotool did not finish: " << argv[1];
    return run.out();
  };

  const fs::path data = dir.path() / "data";
  ChildProcess game({ONESTROKE_BINARY, "--data-dir", data.string(), "--window",
                     std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight)},
                    env);
  ASSERT_TRUE(game.WaitFor(30,
                           [&] {
                             return game.exited() ||
                                    game.err().find("first frame presented") != std::string::npos;
                           }))
      << "no frame: " << game.err();
  ASSERT_FALSE(game.exited()) << game.err();

  std::string window;
  for (int i = 0; i < 300 && window.empty(); ++i) {  // up to 30 s on a busy machine
    window = xdotool({"xdotool", "search", "--name", "^OneStroke$"});
    window = window.substr(0, window.find('\n'));
    if (window.empty()) usleep(100 * 1000);
  }
  ASSERT_FALSE(window.empty()) << "no OneStroke window on " << display;

  // The lobby comes up after the start screen's delay; a click before it is simply repeated.
  auto levelStarted = [&] { return game.err().find("level_start") != std::string::npos; };
  for (int attempt = 0; attempt < 12 && !levelStarted(); ++attempt) {
    xdotool({"xdotool", "mousemove", "--window", window, std::to_string(play.first),
             std::to_string(play.second), "click", "1"});
    game.WaitFor(2.5, levelStarted);
  }
  ASSERT_TRUE(levelStarted()) << "Play did not start the level: " << game.err();

  // A stroke through every point solves the level; a try before the board took input is
  // simply repeated.
  bool solved = false;
  for (int attempt = 0; attempt < 3 && !solved; ++attempt) {
    xdotool(StrokeCommand(window, points));
    solved =
        game.WaitFor(15, [&] { return game.err().find("level_complete") != std::string::npos; });
  }
  EXPECT_TRUE(solved) << game.err();

  xdotool({"xdotool", "mousemove", "--window", window, "270", "480", "key", "ctrl+q"});
  const bool closed = game.Wait(20);
  EXPECT_TRUE(closed) << "Ctrl+Q did not close the window";
  if (!closed) {
    game.Signal(SIGTERM);
    ASSERT_TRUE(game.Wait(10)) << "the game does not quit";
  }
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  EXPECT_NE(game.err().find("first frame presented"), std::string::npos) << game.err();
  xvfb.process->Signal(SIGTERM);
  xvfb.process->Wait(10);

  engine::SqlitePreferences prefs(data / "prefs.db");
  EXPECT_EQ(prefs.GetInt("game_level", 1), 2);
  EXPECT_EQ(prefs.GetInt("current_level", 0), 1);
}

}  // namespace
