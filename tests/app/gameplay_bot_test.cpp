// End to end through the real binary: `onestroke --headless` is spawned with an argument
// vector (no shell), fed JSON lines on a pipe, and plays three levels in a row the way a QA
// tool does: read the markers from the state, stroke through them, wait, tap Next. Then a
// second run on the same data folder resumes from the stored progress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bot_process.h"
#include "fs_faults.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

using bottest::Bot;

// The hub's and the store's events since the last call, as short texts.
std::vector<std::string> TakeNotes(Bot& bot) {
  std::vector<std::string> notes;
  for (const Json& e : bot.events) {
    if (e["kind"] == "prefs" && (e["key"] == "game_level" || e["key"] == "current_level"))
      notes.push_back(e["key"].get<std::string>() + "=" + std::to_string(e["value"].get<int>()));
    if (e["kind"] == "hub" && e["event"] == "OnProgressEvent")
      notes.push_back(e["args"]["progressType"].get<std::string>() + " " +
                      std::to_string(e["args"]["level"].get<int>()));
    if (e["kind"] == "hub" && e["event"] == "OnRequestInterstitialAds")
      notes.push_back("LevelEndAds " + std::to_string(e["args"]["level"].get<int>()));
  }
  bot.events.clear();
  return notes;
}

struct GameplayBotTest : ::testing::Test {
  GameplayBotTest() {
    dataDir = fs::temp_directory_path() / ("onestroke_bot_" + std::to_string(getpid()));
    fs::remove_all(dataDir);
  }
  ~GameplayBotTest() override { fs::remove_all(dataDir); }
  fs::path dataDir;
};

// A stroke through the level's markers in order, in steps of at most 0.25 units.
void SolveOnce(Bot& bot) {
  const Json markers = bot.Send({{"cmd", "state"}})["markers"];
  ASSERT_FALSE(markers.empty());
  double x = markers[0]["x"], y = markers[0]["y"];
  bot.Send({{"cmd", "down"}, {"x", x}, {"y", y}});
  const Json drawing = bot.Send({{"cmd", "state"}})["stroke"];
  EXPECT_TRUE(drawing["active"]);
  EXPECT_TRUE(drawing["lineShown"]);
  EXPECT_TRUE(drawing["cursorShown"]);
  EXPECT_EQ(drawing["points"], 1);
  for (std::size_t i = 1; i < markers.size(); ++i) {
    const double tx = markers[i]["x"], ty = markers[i]["y"];
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(tx - x, ty - y) / 0.25)));
    for (int k = 1; k <= steps; ++k)
      bot.Send({{"cmd", "move"}, {"x", x + (tx - x) * k / steps}, {"y", y + (ty - y) * k / steps}});
    x = tx;
    y = ty;
  }
  bot.Send({{"cmd", "up"}});
}

TEST_F(GameplayBotTest, SolvesThreeLevelsInARowAndTheNextRunResumes) {
  {
    Bot bot({"--data-dir", dataDir.string()});
    ASSERT_TRUE(bot.ready["ok"]);
    ASSERT_TRUE(bot.ready["ready"]);
    for (auto& e : bot.ready["events"]) bot.events.push_back(e);
    EXPECT_EQ(TakeNotes(bot), (std::vector<std::string>{"Start 1"}));

    const Json first = bot.Send({{"cmd", "state"}});
    EXPECT_EQ(first["level"]["gameLevel"], 1);
    EXPECT_EQ(first["level"]["catalogueIndex"], 0);
    EXPECT_EQ(first["level"]["picture"], "question");
    EXPECT_EQ(first["hud"]["caption"], "Level 01");
    const Json view = first["view"];
    for (const Json& m : first["markers"]) {  // every marker can be reached on screen
      EXPECT_GT(m["x"].get<double>(), view["left"].get<double>());
      EXPECT_LT(m["x"].get<double>(), view["right"].get<double>());
      EXPECT_EQ(m["alpha"], 0.0);
      EXPECT_TRUE(m["shown"]);
    }

    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE("level " + std::to_string(n));
      SolveOnce(bot);
      EXPECT_EQ(TakeNotes(bot),
                (std::vector<std::string>{
                    "Complete " + std::to_string(n), "game_level=" + std::to_string(n + 1),
                    "current_level=" + std::to_string(n), "LevelEndAds " + std::to_string(n + 1)}));
      const Json solved = bot.Send({{"cmd", "state"}});
      EXPECT_EQ(solved["level"]["picture"], "answer");
      EXPECT_FALSE(solved["stroke"]["active"]);
      for (const Json& m : solved["markers"]) EXPECT_FALSE(m["shown"]);
      EXPECT_FALSE(solved["hud"]["nextShown"]);  // the menu waits 0.3 s

      bot.Send({{"cmd", "wait"}, {"seconds", 1.2}});
      const Json menu = bot.Send({{"cmd", "state"}})["hud"];
      EXPECT_TRUE(menu["nextShown"]);
      EXPECT_TRUE(menu["doneShown"]);
      EXPECT_TRUE(menu["confettiPlaying"]);
      EXPECT_FALSE(menu["hintShown"]);
      EXPECT_GE(menu["nextScale"].get<double>(), 0.999);

      EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"]);
      EXPECT_EQ(TakeNotes(bot), (std::vector<std::string>{"Start " + std::to_string(n + 1)}));
      const Json next = bot.Send({{"cmd", "state"}});
      EXPECT_EQ(next["hud"]["caption"],
                n + 1 < 10 ? "Level 0" + std::to_string(n + 1) : "Level " + std::to_string(n + 1));
      EXPECT_FALSE(next["hud"]["nextShown"]);
      EXPECT_EQ(next["level"]["picture"], "question");
      EXPECT_EQ(next["level"]["catalogueIndex"], n);
    }
    // A tap on a hidden button is ignored, as on a device.
    EXPECT_FALSE(bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"]);
    EXPECT_EQ(bot.Quit(), 0);
  }
  Bot again({"--data-dir", dataDir.string()});
  const Json level = again.Send({{"cmd", "state"}})["level"];
  EXPECT_EQ(level["gameLevel"], 4);
  EXPECT_EQ(level["catalogueIndex"], 3);
  EXPECT_EQ(again.Quit(), 0);
}

// A tap presses and releases the pointer where the button is drawn, over two frames: Hint
// takes the press, so no stroke begins and the board stays as it was; the disabled button then
// ignores a second tap, which draws nothing either; and with a stroke holding the one pointer a
// tap is refused.
TEST_F(GameplayBotTest, ATapPressesTheButtonWhereItIsDrawnAndDrawsNothing) {
  // No rewarded video: the ad system refuses the hint at once and no ad break covers the board.
  Bot bot(std::vector<std::string>{"--ad-network", "rewarded=no_fill"});
  const Json before = bot.Send({{"cmd", "state"}});
  const Json tap = bot.Send({{"cmd", "tap"}, {"button", "hint"}});
  EXPECT_TRUE(tap["clicked"]);
  std::vector<std::string> hub;
  for (const Json& e : tap["events"])
    if (e["kind"] == "hub") hub.push_back(e["event"].get<std::string>());
  EXPECT_EQ(hub, (std::vector<std::string>{"OnLogEvent", "OnRequestingAd"}));

  const Json after = bot.Send({{"cmd", "state"}});
  EXPECT_EQ(after["stroke"], before["stroke"]);
  EXPECT_EQ(after["markers"], before["markers"]);
  EXPECT_TRUE(after["hud"]["hintInteractable"]);  // refused at once: the button is back
  EXPECT_NEAR(after["clock"]["game"].get<double>() - before["clock"]["game"].get<double>(),
              2.0 / 60, 1e-4);

  EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "hint"}})["clicked"]);
  EXPECT_EQ(bot.Send({{"cmd", "state"}})["stroke"], before["stroke"]);

  bot.Send({{"cmd", "down"}, {"x", 0}, {"y", -3}});
  const Json held = bot.Send({{"cmd", "tap"}, {"button", "hint"}});
  EXPECT_FALSE(held["ok"]);
  EXPECT_NE(held["error"].get<std::string>().find("held"), std::string::npos);
  bot.Send({{"cmd", "up"}});

  TakeNotes(bot);
  SolveOnce(bot);
  EXPECT_EQ(TakeNotes(bot).at(0), "Complete 1");
  EXPECT_EQ(bot.Quit(), 0);
}

TEST_F(GameplayBotTest, AStoredIndexBeyondTheCatalogueStartsItAgain) {
  Bot bot({"--pref", "current_level=999", "--pref", "game_level=40"});
  const Json level = bot.Send({{"cmd", "state"}})["level"];
  EXPECT_EQ(level["catalogueIndex"], 0);
  EXPECT_EQ(level["gameLevel"], 40);
  EXPECT_EQ(bot.Quit(), 0);
}

TEST_F(GameplayBotTest, AFullDiskAtALevelEndShowsAToastAndLosesNothingOnceSpaceReturns) {
  fs::create_directories(dataDir);
  {
    fs_faults::SmallDisk disk(dataDir, 512 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no small disk to fill: " << disk.why();
    Bot bot({"--data-dir", dataDir.string()});
    ASSERT_TRUE(bot.ready["ready"]);
    TakeNotes(bot);
    disk.Fill();
    SolveOnce(bot);
    bool toast = false;
    for (const Json& e : bot.events)
      toast |= e["kind"] == "toast" && e["text"] == "Progress could not be saved: disk full";
    EXPECT_TRUE(toast) << "no toast";
    // The solve is reported (analytics, the level-end ad); nothing claims to be stored.
    EXPECT_EQ(TakeNotes(bot), (std::vector<std::string>{"Complete 1", "LevelEndAds 2"}));
    // The game goes on to level 2 with the progress in memory.
    bot.Send({{"cmd", "wait"}, {"seconds", 1.2}});
    EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"]);
    const Json next = bot.Send({{"cmd", "state"}});
    EXPECT_EQ(next["hud"]["caption"], "Level 02");
    EXPECT_EQ(next["level"]["catalogueIndex"], 1);
    TakeNotes(bot);
    // Space returns; pausing writes what was kept.
    disk.Free();
    bot.Send({{"cmd", "pause"}});
    EXPECT_EQ(TakeNotes(bot), (std::vector<std::string>{"game_level=2", "current_level=1"}));
    bot.Send({{"cmd", "resume"}});
    EXPECT_EQ(bot.Quit(), 0);
    Bot again({"--data-dir", dataDir.string()});
    const Json level = again.Send({{"cmd", "state"}})["level"];
    EXPECT_EQ(level["gameLevel"], 2);
    EXPECT_EQ(level["catalogueIndex"], 1);
    EXPECT_EQ(again.Quit(), 0);
  }
}

TEST_F(GameplayBotTest, AReadOnlyDataFolderIsReportedAsSuchAtStart) {
  fs::create_directories(dataDir);
  {
    Bot first({"--data-dir", dataDir.string()});
    first.Quit();
  }
  fs_faults::ReadOnlyFolder readOnly(dataDir);
  if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder: " << readOnly.why();
  // The program stops before its ready line, with the cause on standard error; standard
  // error is not captured here, so the check is the exit and that nothing became ready.
  std::string message;
  const pid_t pid = [&] {
    int err[2];
    if (pipe(err) != 0) return pid_t(-1);
    std::vector<std::string> args = {ONESTROKE_BINARY, "--headless", "--data-dir",
                                     dataDir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    pid_t child = -1;
    posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) message.append(buffer, n);
    close(err[0]);
    return child;
  }();
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(message.find((dataDir / "prefs.db").string()), std::string::npos) << message;
  EXPECT_NE(message.find("read-only file system"), std::string::npos) << message;
  EXPECT_EQ(message.find("not a valid database"), std::string::npos) << message;
}

}  // namespace
