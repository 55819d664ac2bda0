/*
 * Runs the events command over an event store in a temporary directory and checks the exit status,
 * the printed text and the error text. The fixture appends three events with fixed timestamps, so
 * whole output lines can be compared literally. Each test passes its arguments through Events(),
 * which hands the command to the shared runner and returns what the run produced. The cases for an
 * absent or damaged store do without the fixture, because they need a directory that starts out
 * empty.
 */
#include "events_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/event_store.h"
#include "command_run.h"

namespace {

using commandtest::CommandRun;

CommandRun Events(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  return commandtest::RunCommand(app::RunEventsCommand, dataDir, "events", args);
}

class DesktopEventsCommandTest : public ::testing::Test {
 protected:
  // The times are given explicitly and the ids follow the order of the calls, 1 to 3. The
  // parameters cover text, int64, double and an empty std::monostate, so the listing has to name
  // each kind.
  void SetUp() override {
    store = std::make_unique<backends::desktop::EventStore>(dir.path() / "events.db");
    store->AppendAt(1700000000.5, "first", "level_start",
                    {{"event_type", std::string("level")},
                     {"level", std::int64_t{7}},
                     {"score", std::int64_t{0}}});
    store->AppendAt(1700000001.0, "second", "progression:start",
                    {{"progression", std::string("7")}});
    store->AppendAt(1700000002.0, "first", "ad_impression",
                    {{"value", 0.25}, {"absent", std::monostate{}}});
    // Open while the command reads, as when the game is running.
  }

  desktoptest::TempDir dir;
  // Declared after dir so that it is destroyed first: the store is gone before the directory that
  // holds its file.
  std::unique_ptr<backends::desktop::EventStore> store;
};

TEST_F(DesktopEventsCommandTest, ListsTheLastEventsWithTheirParameterKinds) {
  const CommandRun all = Events(dir.path(), {});
  EXPECT_EQ(all.status, 0) << all.err;
  // 1700000000.5 prints as 22:13:20.500Z, so the half second has to survive as milliseconds, and
  // the trailing Z marks UTC. The monostate parameter is still listed, as none=none.
  EXPECT_EQ(all.out,
            "3 of 3 events in " + (dir.path() / "events.db").string() + "\n" +
                "#1  2023-11-14T22:13:20.500Z  first  level_start  event_type:text=\"level\"  "
                "level:int64=7  score:int64=0\n"
                "#2  2023-11-14T22:13:21.000Z  second  progression:start  "
                "progression:text=\"7\"\n"
                "#3  2023-11-14T22:13:22.000Z  first  ad_impression  value:double=0.25  "
                "absent:none=none\n");

  const CommandRun two = Events(dir.path(), {"--last", "2"});
  EXPECT_EQ(two.status, 0);
  // The oldest event drops out, while the heading still counts it in the total.
  EXPECT_EQ(two.out.find("level_start"), std::string::npos);
  EXPECT_NE(two.out.find("2 of 3 events"), std::string::npos);

  const CommandRun json = Events(dir.path(), {"--last=1", "--json"});
  // JSON keeps the time as seconds and drops the heading. The keys of the event come sorted, but
  // params is an array, so the parameters stay in the order they were appended.
  EXPECT_EQ(json.out,
            "{\"id\":3,\"name\":\"ad_impression\",\"params\":[{\"name\":\"value\",\"type\":"
            "\"double\",\"value\":0.25},{\"name\":\"absent\",\"type\":\"none\",\"value\":null}],"
            "\"service\":\"first\",\"time\":1700000002.0}\n");
}

TEST_F(DesktopEventsCommandTest, EscapesControlCharactersFromOutsideTexts) {
  store->AppendAt(1700000003.0, "first", "cross_promo_\x1b]0;owned\x07",
                  {{"name\x1b[2J", std::string("a\nb")}});
  const CommandRun run = Events(dir.path(), {"--last", "1"});
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"cross_promo_\\u001b]0;owned\\u0007\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"a\\nb\""), std::string::npos) << run.out;
}

TEST_F(DesktopEventsCommandTest, RefusesBadArgumentsAndExplainsItself) {
  // Covers a missing value, zero, a negative, a number with trailing letters, one past the
  // accepted range, an unknown option and a stray word. Each ends with status 2 and prints nothing
  // to the normal output.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--last"},
                                                                {"--last", "0"},
                                                                {"--last", "abc"},
                                                                {"--last", "-3"},
                                                                {"--last", "5x"},
                                                                {"--last", "100001"},
                                                                {"--bogus"},
                                                                {"extra"}}) {
    const CommandRun run = Events(dir.path(), args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_FALSE(run.err.empty());
    EXPECT_TRUE(run.out.empty());
  }
  const CommandRun help = Events(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--last N"), std::string::npos);
}

TEST(DesktopEventsCommandFilesTest, MissingOrDamagedStore) {
  desktoptest::TempDir dir;
  const CommandRun none = Events(dir.path(), {});
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.out.find("no events recorded yet"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "events.db"));  // not created by a reader

  { std::ofstream(dir.path() / "events.db") << "garbage that is not sqlite"; }
  // The stream above is a temporary in its own block, so its bytes are on disk before the command
  // opens the file. Status 1 sets an unreadable store apart from bad arguments, which give 2.
  const CommandRun damaged = Events(dir.path(), {});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find((dir.path() / "events.db").string()), std::string::npos)
      << damaged.err;
}

}  // namespace
