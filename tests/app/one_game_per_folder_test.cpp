// One game per data folder, through the real binary: a second `onestroke` on a folder that a
// running game holds says so and exits without touching a file there; a game that was killed
// leaves its folder free for the next start. (The desktop's message window:
// xvfb_game_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/child_process.h"
#include "bot_process.h"
#include "data_folder_test.h"

namespace {

TEST(OneGamePerFolder, ASecondStartSaysSoTouchesNothingAndAKilledGameFreesTheFolder) {
  desktoptest::TempDir dir;
  const std::string data = (dir.path() / "data").string();
  {
    bottest::Bot first({"--data-dir", data});
    ASSERT_EQ(first.ready["ok"], true);
    ASSERT_EQ(first.Send({{"cmd", "setting"}, {"type", "sound"}, {"on", false}})["ok"], true);
    const auto before = datafolder::Snapshot(data);
    ASSERT_TRUE(before.count("prefs.db"));

    sdltest::ChildProcess second({ONESTROKE_BINARY, "--headless", "--data-dir", data},
                                 sdltest::EnvironmentWith({}));
    ASSERT_TRUE(second.Wait(30)) << "the second game did not stop";
    EXPECT_TRUE(WIFEXITED(second.status()) && WEXITSTATUS(second.status()) == 1) << second.status();
    EXPECT_EQ(second.out(), "") << "the second game answered as a bot";
    EXPECT_NE(second.err().find("OneStroke is already running with the save data in this folder"),
              std::string::npos)
        << second.err();
    EXPECT_NE(second.err().find(data), std::string::npos) << second.err();
    EXPECT_TRUE(datafolder::Snapshot(data) == before) << "the second start changed a file";

    // The first game plays on.
    EXPECT_EQ(first.Send({{"cmd", "state"}})["ok"], true);
  }  // killed with SIGKILL
  bottest::Bot next({"--data-dir", data});
  EXPECT_EQ(next.ready["ok"], true);
  EXPECT_EQ(next.Quit(), 0);
}

}  // namespace
