// The main-job command as a player meets it: the options of the window, the fallback without
// a display, and the save data in the XDG data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_options.h"
#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/child_process.h"

namespace {

using sdltest::ChildProcess;
using sdltest::EnvironmentWith;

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
    if (c.width) {
      const app::AppOptions o = app::ParseOptions(3, argv);
      EXPECT_EQ(o.windowWidth, c.width) << c.text;
      EXPECT_EQ(o.windowHeight, c.height) << c.text;
      continue;
    }
    try {
      app::ParseOptions(3, argv);
      ADD_FAILURE() << c.text << " accepted";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("--window"), std::string::npos) << message;
      EXPECT_NE(message.find(c.error), std::string::npos) << c.text << ": " << message;
    }
  }
  const char* none[] = {"onestroke"};
  const app::AppOptions defaults = app::ParseOptions(1, none);
  EXPECT_EQ(defaults.windowWidth, 540);
  EXPECT_EQ(defaults.windowHeight, 960);
}

TEST(DesktopGameCommand, WithoutADisplayItSaysSoAndPlaysTheHeadlessDemo) {
  ChildProcess game({ONESTROKE_BINARY},
                    EnvironmentWith({{"DISPLAY", std::nullopt},
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"SDL_VIDEODRIVER", std::nullopt}}));
  ASSERT_TRUE(game.Wait(60)) << "still running";
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  EXPECT_NE(game.err().find("onestroke: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                            "running the headless demo instead"),
            std::string::npos)
      << game.err();
  EXPECT_NE(game.out().find("Level 01"), std::string::npos) << game.out();
}

TEST(DesktopGameCommand, HelpAndBadWindowSizes) {
  ChildProcess help({ONESTROKE_BINARY, "--help"}, EnvironmentWith({}));
  ASSERT_TRUE(help.Wait(30));
  EXPECT_EQ(WEXITSTATUS(help.status()), 0);
  for (const char* text : {"--window WxH", "$XDG_DATA_HOME/onestroke", "--levels DIR"})
    EXPECT_NE(help.out().find(text), std::string::npos) << text;
  ChildProcess bad({ONESTROKE_BINARY, "--window", "10x10"}, EnvironmentWith({}));
  ASSERT_TRUE(bad.Wait(30));
  EXPECT_EQ(WEXITSTATUS(bad.status()), 2);
  EXPECT_NE(bad.err().find("--window"), std::string::npos) << bad.err();
}

TEST(DesktopGameCommand, TheGameKeepsItsSaveInTheXdgDataDirectoryAndQuitsOnSigterm) {
  desktoptest::TempDir dir;
  ChildProcess game({ONESTROKE_BINARY},
                    EnvironmentWith({{"SDL_VIDEODRIVER", "dummy"},
                                     {"SDL_AUDIODRIVER", "dummy"},
                                     {"XDG_DATA_HOME", dir.path().string()}}));
  ASSERT_TRUE(game.WaitFor(30, [&] {
    return game.err().find("first frame presented") != std::string::npos;
  })) << game.err();
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.Wait(20)) << "did not quit";
  EXPECT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0) << game.err();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "onestroke" / "prefs.db"));
}

}  // namespace
