// The main-job command as a player meets it: the options of the window, the fallback without
// a display, and the save data in the XDG data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_options.h"
#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/test_http_server.h"
#include "backends/sdl/child_process.h"
#include "backends/sdl/hostile_pictures.h"

namespace {

using sdltest::ChildProcess;
using sdltest::EnvironmentWith;

// One table serves accepted and refused sizes. The first two rows pin both bounds as inclusive
// (200 and 4096) and show that a capital X separates too; 199 and 4097 are the nearest refused
// values.
TEST(DesktopGameOptions, WindowSizeIsWidthByHeightWithinLimits) {
  const struct {
    const char* text;
    int width, height;  // 0: refused
    const char* error;
  } cases[] = {
      {"800x600", 800, 600, ""},     {"200X4096", 200, 4096, ""},
      {"199x600", 0, 0, "200..4096"}, {"800x4097", 0, 0, "200..4096"},
      {"800", 0, 0, "WIDTHxHEIGHT"}, {"x600", 0, 0, "width"},
      {"800x", 0, 0, "height"},      {"-800x600", 0, 0, "200..4096"},
      {"800x600x2", 0, 0, "height"}, {"99999999999x600", 0, 0, "width"},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"onestroke", "--window", c.text};
    // Width alone tells the two kinds of row apart, because refused rows carry 0 for both numbers.
    // The continue keeps accepted rows out of the throwing half below.
    if (c.width) {
      const app::AppOptions o = app::ParseOptions(3, argv);
      EXPECT_EQ(o.windowWidth, c.width) << c.text;
      EXPECT_EQ(o.windowHeight, c.height) << c.text;
      continue;
    }
    // Only std::invalid_argument counts as a refusal; another exception type would leave the loop
    // and fail the test.
    try {
      app::ParseOptions(3, argv);
      ADD_FAILURE() << c.text << " accepted";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("--window"), std::string::npos) << message;
      // The fragment pins which check refused the text: "-800x600" is read as a number and fails
      // the range, "800x600x2" is blamed on the height, and 99999999999, too large for a 32-bit
      // int, on the width.
      EXPECT_NE(message.find(c.error), std::string::npos) << c.text << ": " << message;
    }
  }
  // With argc 1 there is no flag to parse, so these are the built-in defaults. The mouse
  // arithmetic in editor_window_test.cpp is written for the same 540 x 960.
  const char* none[] = {"onestroke"};
  const app::AppOptions defaults = app::ParseOptions(1, none);
  EXPECT_EQ(defaults.windowWidth, 540);
  EXPECT_EQ(defaults.windowHeight, 960);
}

TEST(DesktopGameCommand, WithoutADisplayItSaysSoAndPlaysTheHeadlessDemo) {
  // SDL_VIDEODRIVER is cleared along with the display variables: a value such as "dummy" inherited
  // from the test run would give SDL a video driver that needs no display.
  ChildProcess game({ONESTROKE_BINARY},
                    EnvironmentWith({{"DISPLAY", std::nullopt},
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"SDL_VIDEODRIVER", std::nullopt}}));
  ASSERT_TRUE(game.Wait(60)) << "still running";
  // WEXITSTATUS means something only after WIFEXITED holds; a process killed by a signal has no
  // exit code.
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  EXPECT_NE(game.err().find("onestroke: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                            "running the headless demo instead"),
            std::string::npos)
      << game.err();
  // The notice on stderr shows only that the fallback was chosen; the level's name on stdout shows
  // that the demo really played.
  EXPECT_NE(game.out().find("Level 01"), std::string::npos) << game.out();
}

TEST(DesktopGameCommand, HelpAndBadWindowSizes) {
  ChildProcess help({ONESTROKE_BINARY, "--help"}, EnvironmentWith({}));
  ASSERT_TRUE(help.Wait(30));
  EXPECT_EQ(WEXITSTATUS(help.status()), 0);
  for (const char* text : {"--window WxH", "$XDG_DATA_HOME/onestroke", "--levels DIR"})
    EXPECT_NE(help.out().find(text), std::string::npos) << text;
  // 10x10 is well formed but under the minimum of 200, so it is the range check that refuses it. A
  // bad command line exits with 2, while a start that fails later exits with 1.
  ChildProcess bad({ONESTROKE_BINARY, "--window", "10x10"}, EnvironmentWith({}));
  ASSERT_TRUE(bad.Wait(30));
  EXPECT_EQ(WEXITSTATUS(bad.status()), 2);
  EXPECT_NE(bad.err().find("--window"), std::string::npos) << bad.err();
}

TEST(DesktopGameCommand, TheGameKeepsItsSaveInTheXdgDataDirectoryAndQuitsOnSigterm) {
  desktoptest::TempDir dir;
  // No --data-dir is passed, so the game has to derive its folder from XDG_DATA_HOME. Pointing
  // that at a temporary directory also keeps the run off the user's own save.
  ChildProcess game({ONESTROKE_BINARY},
                    EnvironmentWith({{"SDL_VIDEODRIVER", "dummy"},
                                     {"SDL_AUDIODRIVER", "dummy"},
                                     {"XDG_DATA_HOME", dir.path().string()}}));
  // The signal must wait for a running game: SIGTERM's default action kills the process, and
  // WIFEXITED below would then be false.
  ASSERT_TRUE(game.WaitFor(30, [&] {
    return game.err().find("first frame presented") != std::string::npos;
  })) << game.err();
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.Wait(20)) << "did not quit";
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "onestroke" / "prefs.db"));
}

// libcurl and its TLS libraries are not in the game binary: they are mapped with the HTTP
// module once the game makes its first request, here the connectivity monitor's probe.
TEST(DesktopGameCommand, LibcurlIsMappedOnlyOnceTheGameMakesARequest) {
  // The list covers libraries loaded at run time as well as those linked in. Read it while the
  // process is alive: afterwards there is nothing to list, and the checks for absence would pass
  // without proving anything.
  auto mapped = [](pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
  };
  // The server has to exist before the table, because the second row builds its probe address from
  // server.Url.
  testhttp::TestHttpServer server;
  server.Route("/probe", testhttp::Ok("up"));
  const struct {
    const char* name;
    std::string probes;  // network.json's address list
    bool requests;
  } cases[] = {{"no probes", "[]", false},
               {"a probe on this machine", "[\"" + server.Url("/probe") + "\"]", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktoptest::TempDir dir;
    const auto assets = dir.path() / "assets";
    // The game gets its own copy of the assets so that network.json can be replaced without
    // changing the shared folder.
    std::filesystem::copy(ONESTROKE_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game starts. The first row gives {"checkIntervalTime": 3600, "requestUris": []}.
    std::ofstream(assets / "network.json")
        << R"({"checkIntervalTime": 3600, "requestUris": )" << c.probes << "}";
    ChildProcess game({ONESTROKE_BINARY, "--assets", assets.string(), "--data-dir",
                       (dir.path() / "data").string()},
                      EnvironmentWith({{"SDL_VIDEODRIVER", "dummy"},
                                       {"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(game.WaitFor(30, [&] {
      return game.err().find("first frame presented") != std::string::npos;
    })) << game.err();
    if (c.requests) {
      // A probe that has reached the server proves the HTTP module was already loaded, so the map
      // can be read at once without a race.
      ASSERT_TRUE(game.WaitFor(10, [&] { return server.Count("/probe") >= 1; })) << game.err();
      const std::string maps = mapped(game.pid());
      EXPECT_NE(maps.find("/libonestroke_http.so"), std::string::npos) << maps;
      EXPECT_NE(maps.find("/libcurl"), std::string::npos) << maps;
    } else {
      // The predicate never holds, which makes this a plain pause whose result is ignored;
      // something that must not happen gives no event to wait for.
      game.WaitFor(0.5, [] { return false; });  // the first screen and its timers are running
      const std::string maps = mapped(game.pid());
      EXPECT_EQ(maps.find("/libonestroke_http.so"), std::string::npos) << maps;
      EXPECT_EQ(maps.find("/libcurl"), std::string::npos) << maps;
      EXPECT_EQ(maps.find("/libssl"), std::string::npos) << maps;
    }
    game.Signal(SIGTERM);
    ASSERT_TRUE(game.Wait(20)) << "did not quit";
    EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  }
}

// SDL_image and its decoders' libraries are never mapped by the game: pictures are decoded in
// the decoder process, which the game starts only when the lobby's buttons need their
// pictures (the first screen draws none), and which ends with the game.
TEST(DesktopGameCommand, PicturesAreDecodedInAProcessStartedForTheFirstPicture) {
  auto mapsHold = [](pid_t pid, const std::string& name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(name) != std::string::npos;
  };
  auto decoders = [](pid_t parent) { return sdltest::PictureDecodersOf(parent); };
  desktoptest::TempDir dir;
  ChildProcess game({ONESTROKE_BINARY, "--data-dir", (dir.path() / "data").string()},
                    EnvironmentWith({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}));
  ASSERT_TRUE(game.WaitFor(30, [&] {
    return game.err().find("first frame presented") != std::string::npos;
  })) << game.err();
  EXPECT_TRUE(decoders(game.pid()).empty()) << "a decoder before any picture";
  std::vector<pid_t> children;
  // The predicate stores the list it tested, so the process ids used below are the very ones that
  // ended the wait.
  EXPECT_TRUE(game.WaitFor(30, [&] {
    children = decoders(game.pid());
    return !children.empty();
  })) << "the lobby's pictures never started the decoder: " << game.err();
  // This must be an ASSERT, since children[0] is indexed from here on.
  ASSERT_EQ(children.size(), 1u);
  // A new process is visible before it has loaded its libraries, hence a second wait instead of a
  // single look.
  EXPECT_TRUE(game.WaitFor(30, [&] { return mapsHold(children[0], "/libSDL2_image"); }));
  // The game is examined only after its decoder has mapped the library, when picture work has
  // begun, and before SIGTERM, while its map can still be read.
  EXPECT_FALSE(mapsHold(game.pid(), "/libSDL2_image")) << "the game itself mapped SDL_image";
  EXPECT_FALSE(mapsHold(game.pid(), "/libtiff")) << "the game itself mapped libtiff";
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.Wait(20)) << "did not quit";
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  EXPECT_EQ(game.err().find("cannot be decoded"), std::string::npos) << game.err();
  EXPECT_FALSE(sdltest::ProcessRuns(children[0])) << "the decoder outlived the game";
}

// The cues are decoded and the preferences store opened on workers while the window opens;
// what is wrong with either still stops the start before the first frame with the error that
// names the file.
TEST(DesktopGameCommand, ABrokenCueOrAStoreThatCannotBeOpenedStopsTheStartNamingIt) {
  desktoptest::TempDir dir;
  const auto assets = dir.path() / "assets";
  std::filesystem::copy(ONESTROKE_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  const auto win = assets / "audio" / "win.wav";
  // The RIFF size sits in bytes 4 to 7, so it survives the cut and still states the old length,
  // far more than the 30 bytes left. That mismatch is the error the first row expects.
  std::filesystem::resize_file(win, 30);  // cut inside its header
  // A regular file in the middle of the path makes creating the directory fail for every user,
  // root included, which removing permissions would not.
  std::ofstream(dir.path() / "a_file") << "not a directory";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {"a truncated cue",
       {"--assets", assets.string(), "--data-dir", (dir.path() / "data").string()},
       (assets / "audio" / "cues.json").string() + ": key \"AudioDatas[3].Clip\": audio clip '" +
           win.string() + "' cannot be loaded: the RIFF size runs past the end of the file"},
      {"a data directory that cannot be made",
       {"--data-dir", (dir.path() / "a_file" / "data").string()},
       "data directory \"" + (dir.path() / "a_file" / "data").string() + "\" cannot be made"},
  };
  // Each row carries a single fault: the first has a data directory that can be made, and the
  // second leaves out --assets, so the cut cue is not in play.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{ONESTROKE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess game(argv, EnvironmentWith({{"SDL_VIDEODRIVER", "dummy"},
                                             {"SDL_AUDIODRIVER", "dummy"},
                                             {"XDG_DATA_HOME", dir.path().string()}}));
    ASSERT_TRUE(game.Wait(30)) << "still running: " << game.err();
    EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 1) << game.err();
    EXPECT_NE(game.err().find("onestroke: " + c.error), std::string::npos) << game.err();
    EXPECT_EQ(game.err().find("first frame presented"), std::string::npos) << game.err();
  }
}

}  // namespace
