// The real binary in a real window: an X server without a screen (Xvfb), the mouse driven by
// xdotool (Play in the lobby, then a stroke through the first level's hidden points), the
// window closed with Ctrl+Q, and the progress read back from the save file. Every wait is
// bounded. Where things are on the screen comes from the screens' own builders and camera.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/child_process.h"
#include "backends/sdl/hostile_pictures.h"
#include "backends/sqlite/sqlite_preferences.h"
#include "window_points.h"

namespace {

namespace fs = std::filesystem;
using sdltest::ChildProcess;
using sdltest::EnvironmentWith;
using sdltest::OnPath;
using windowpoints::Point;

constexpr int kWindowWidth = 540, kWindowHeight = 960;

// One xdotool run: press on the first point, drag through the others in small steps, release.
std::vector<std::string> StrokeCommand(const std::string& window,
                                       const std::vector<Point>& points) {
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

// A private X server and the game in a window on it, driven by xdotool.
class DesktopGameXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwininfo"))
      GTEST_SKIP()
          << "Xvfb, xdotool or xwininfo is missing (Debian packages xvfb, xdotool, x11-utils; "
             "scripts/test.sh installs them)";
    xvfb_ = sdltest::StartXvfb();
    ASSERT_FALSE(xvfb_.display.empty()) << "Xvfb did not start: " << xvfb_.process->err();
    // In the sanitizer build the game's own exit would fail on leaks inside the X and D-Bus
    // client libraries that SDL loads; our code's leaks are checked by the in-process tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
    env_ = EnvironmentWith({{"DISPLAY", xvfb_.display},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"SDL_VIDEODRIVER", std::nullopt},
                            {"SDL_AUDIODRIVER", "dummy"},
                            // Mesa's shader cache is the driver's file work, not the game's.
                            {"MESA_SHADER_CACHE_DISABLE", "true"},
                            {"ASAN_OPTIONS", asanOptions}});
  }

  void TearDown() override {
    if (!xvfb_.process) return;
    xvfb_.process->Signal(SIGTERM);
    xvfb_.process->Wait(10);
  }

  std::string Xdotool(const std::vector<std::string>& argv) {
    ChildProcess run(argv, env_);
    if (!run.Wait(30)) ADD_FAILURE() << "xdotool did not finish: " << argv[1];
    return run.out();
  }

  // Starts the game on a data folder, `wrapper` (a program and its arguments) in front of it,
  // and waits for its first frame and its window.
  void Start(const std::vector<std::string>& wrapper = {},
             const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = wrapper;
    argv.insert(argv.end(), {ONESTROKE_BINARY, "--data-dir", data_.string(), "--window",
                             std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight)});
    argv.insert(argv.end(), options.begin(), options.end());
    game_ = std::make_unique<ChildProcess>(argv, env_);
    ASSERT_TRUE(
        game_->WaitFor(30, [&] { return game_->exited() || Logged("first frame presented"); }))
        << "no frame: " << game_->err();
    ASSERT_FALSE(game_->exited()) << game_->err();
    for (int i = 0; i < 300 && window_.empty(); ++i) {  // up to 30 s on a busy machine
      window_ = Xdotool({"xdotool", "search", "--name", "^OneStroke$"});
      window_ = window_.substr(0, window_.find('\n'));
      if (window_.empty()) usleep(100 * 1000);
    }
    ASSERT_FALSE(window_.empty()) << "no OneStroke window on " << xvfb_.display;
  }

  bool Logged(const char* text) const { return game_->err().find(text) != std::string::npos; }

  // The game's arguments on the test's data folder, in the test's window size.
  std::vector<std::string> GameArgs() const {
    return {ONESTROKE_BINARY, "--data-dir", data_.string(), "--window",
            std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight)};
  }

  // The X window titled `title` exactly (a message window is a top-level window of its own),
  // waited for up to 30 s while `owner` runs; "" when none came.
  std::string WindowTitled(const std::string& title, ChildProcess& owner) {
    const std::string quoted = "\"" + title + "\"";
    for (int i = 0; i < 300 && !owner.exited(); ++i) {
      std::istringstream tree(Xdotool({"xwininfo", "-root", "-tree"}));
      for (std::string line; std::getline(tree, line);) {
        if (line.find(quoted + ":") == std::string::npos) continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        return id;
      }
      owner.WaitFor(0.1, [] { return false; });
    }
    return "";
  }

  // Play in the lobby, until the first level has started.
  void PressPlay() {
    const Point play = windowpoints::PlayInWindow(kWindowHeight);
    // The lobby comes up after the start screen's delay; a click before it is simply repeated.
    auto levelStarted = [&] { return Logged("level_start"); };
    for (int attempt = 0; attempt < 12 && !levelStarted(); ++attempt) {
      Xdotool({"xdotool", "mousemove", "--window", window_, std::to_string(play.first),
               std::to_string(play.second), "click", "1"});
      game_->WaitFor(2.5, levelStarted);
    }
    ASSERT_TRUE(levelStarted()) << "Play did not start the level: " << game_->err();
  }

  // Play in the lobby, then a stroke through every point of the first level.
  void SolveTheFirstLevel() {
    PressPlay();
    if (HasFatalFailure()) return;
    // A try before the board took input is simply repeated.
    const auto points = windowpoints::FirstLevelInWindow(ONESTROKE_ASSETS_DIR, kWindowHeight);
    bool solved = false;
    for (int attempt = 0; attempt < 3 && !solved; ++attempt) {
      Xdotool(StrokeCommand(window_, points));
      solved = game_->WaitFor(15, [&] { return Logged("level_complete"); });
    }
    ASSERT_TRUE(solved) << game_->err();
  }

  void Quit() {
    Xdotool({"xdotool", "mousemove", "--window", window_, "270", "480", "key", "ctrl+q"});
    const bool closed = game_->Wait(20);
    EXPECT_TRUE(closed) << "Ctrl+Q did not close the window";
    if (!closed) {
      game_->Signal(SIGTERM);
      ASSERT_TRUE(game_->Wait(10)) << "the game does not quit";
    }
    EXPECT_TRUE(WIFEXITED(game_->status()) && WEXITSTATUS(game_->status()) == 0) << game_->err();
  }

  desktoptest::TempDir dir_;
  const fs::path data_ = dir_.path() / "data";
  sdltest::XServer xvfb_;
  std::vector<std::string> env_;
  std::unique_ptr<ChildProcess> game_;
  std::string window_;
};

TEST_F(DesktopGameXvfb, PlaysTheFirstLevelWithTheMouseAndKeepsTheProgress) {
  Start();
  SolveTheFirstLevel();
  Quit();
  backends::sqlite::SqlitePreferences prefs(data_ / "prefs.db");
  EXPECT_EQ(prefs.GetInt("game_level", 1), 2);
  EXPECT_EQ(prefs.GetInt("current_level", 0), 1);
}

// A second game on the same data folder says so in a message window the player closes, and
// stops without opening the folder's files; the first one plays on.
TEST_F(DesktopGameXvfb, ASecondGameOnTheSameFolderShowsAMessageWindowAndStops) {
  Start();
  ChildProcess second(GameArgs(), env_);
  const std::string box = WindowTitled("OneStroke is already running", second);
  ASSERT_FALSE(box.empty()) << "no message window: " << second.err();
  EXPECT_FALSE(second.exited()) << "the message window did not wait for the player";
  Xdotool({"xdotool", "key", "--window", box, "Return"});
  ASSERT_TRUE(second.Wait(20)) << "the second game did not stop after its message";
  EXPECT_TRUE(WIFEXITED(second.status()) && WEXITSTATUS(second.status()) == 1) << second.err();
  EXPECT_NE(second.err().find("already running with the save data in this folder"),
            std::string::npos)
      << second.err();
  EXPECT_EQ(second.err().find("first frame presented"), std::string::npos) << second.err();
  Quit();
}

// A save file the game refuses is named in a message window, with what to do, before the game
// exits; the file stays as it was.
TEST_F(DesktopGameXvfb, ARefusedSaveFileIsShownInAMessageWindowAndKept) {
  fs::create_directories(data_);
  const std::string garbage(8192, '\x5a');
  std::ofstream(data_ / "prefs.db", std::ios::binary) << garbage;
  ChildProcess game(GameArgs(), env_);
  const std::string box = WindowTitled("OneStroke cannot start", game);
  ASSERT_FALSE(box.empty()) << "no message window: " << game.err();
  Xdotool({"xdotool", "key", "--window", box, "Return"});
  ASSERT_TRUE(game.Wait(20)) << "the game did not exit after its message";
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 1) << game.err();
  EXPECT_NE(game.err().find("the file is damaged"), std::string::npos) << game.err();
  std::ifstream in(data_ / "prefs.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// A level pack whose question picture keeps SDL_image busy for minutes (it passes every check
// a picture gets before decoding): the level plays on with its placeholder, the picture is
// abandoned at its deadline with a warning naming the file, and Ctrl+Q still ends the game at
// once. (Before the decoder process, the picture thread spun for ever and the exit waited on
// it.)
TEST_F(DesktopGameXvfb, ALevelPictureThatSpinsItsDecoderNeitherFreezesNorHangsTheExit) {
  const fs::path pack = dir_.path() / "pack";
  fs::create_directories(pack);
  for (const char* file : {"cup.json", "cup_answer.svg"})
    fs::copy_file(fs::path(ONESTROKE_ASSETS_DIR) / "levels" / file, pack / file);
  std::ofstream(pack / "cup_question.svg") << sdltest::LongDashedPathSvg(400);
  std::ofstream(pack / "catalogue.json") << R"({"levels": ["cup.json"]})";
  Start({}, {"--levels", pack.string()});
  PressPlay();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(game_->WaitFor(30, [&] { return Logged("not decoded within 3 s; abandoned"); }))
      << game_->err();
  EXPECT_TRUE(Logged((pack / "cup_question.svg").string().c_str())) << game_->err();
  const auto start = std::chrono::steady_clock::now();
  Quit();
  EXPECT_LT(desktoptest::SecondsSince(start), 10.0);
}

// Seconds since the epoch, as strace -ttt stamps its lines.
double EpochSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// While the game plays, the thread that runs the frames changes no file but the preferences
// store: the analytics events, the reminders, the remote config and the promotion icons have
// threads of their own for that. Seen from outside, with strace, from the first frame through a
// level's end and a trip to the background and back, to the moment the window is closed (the
// stores' last writes at the exit come after the frames).
TEST_F(DesktopGameXvfb, NoFrameChangesAFileButThePreferences) {
  if (!OnPath("strace")) GTEST_SKIP() << "strace is missing (scripts/test.sh installs it)";
  {
    ChildProcess probe({"strace", "-o", "/dev/null", "true"}, env_);
    if (!probe.Wait(10) || !WIFEXITED(probe.status()) || WEXITSTATUS(probe.status()) != 0)
      GTEST_SKIP() << "strace cannot trace here (ptrace refused): " << probe.err();
  }
  const fs::path trace = dir_.path() / "trace.txt";
  Start({"strace", "-f", "-ttt", "-y", "-s", "64", "-o", trace.string(), "-e",
         "trace=write,pwrite64,writev,pwritev,fsync,fdatasync,ftruncate,rename,renameat,"
         "renameat2,unlink,unlinkat,mkdir,mkdirat"});
  SolveTheFirstLevel();
  game_->WaitFor(1.5, [] { return false; });  // the level's end and its saves
  // To the background (the window unmapped: reminders posted, events written out) and back.
  Xdotool({"xdotool", "windowunmap", window_});
  game_->WaitFor(1.5, [] { return false; });
  Xdotool({"xdotool", "windowmap", "--sync", window_, "windowfocus", "--sync", window_});
  game_->WaitFor(1.5, [] { return false; });
  const double closing = EpochSeconds();
  Quit();

  std::ifstream in(trace);
  std::string line, mainThread;
  bool framing = false;
  std::vector<std::string> outside;
  int preferenceWrites = 0;
  // "<tid> <seconds> <call>(<fd or path>...": -y names each descriptor's file in <...>.
  const std::regex call(R"(^(\d+) +(\d+\.\d+) +(\w+)\((.*)$)");
  const std::regex file(R"re((?:<(/[^>]*)>|"(/[^"]*)"))re");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, call)) continue;
    if (mainThread.empty()) mainThread = m[1];
    if (m[1] != mainThread) continue;
    if (!framing) {
      framing = line.find("first frame presented") != std::string::npos;
      continue;
    }
    if (std::stod(m[2]) >= closing) break;
    const std::string args = m[4];
    std::smatch f;
    if (!std::regex_search(args, f, file)) continue;  // a pipe, a socket, an anonymous file
    const std::string path = f[1].matched ? f[1].str() : f[2].str();
    if (path.starts_with("/dev/") || path.starts_with("/memfd:")) continue;
    if (path.starts_with((data_ / "prefs.db").string())) {
      ++preferenceWrites;
      continue;
    }
    outside.push_back(line.substr(0, 200));
  }
  ASSERT_TRUE(framing) << "no first frame in " << trace;
  EXPECT_GT(preferenceWrites, 0) << "the level's end saved no progress";
  std::string listed;
  for (const auto& l : outside) listed += l + "\n";
  EXPECT_TRUE(outside.empty()) << "files changed by the frames' thread:\n" << listed;
}

}  // namespace
