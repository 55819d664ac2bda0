// The settings switch against a save file that another program has locked (the sqlite3 shell
// holding BEGIN EXCLUSIVE on prefs.db), through the real binary: the command changed the game,
// so it answers ok:true with the player's toast; the choice holds in memory, no reply waits
// for the lock, and the choice reaches the file once the lock is gone and the game pauses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/child_process.h"
#include "bot_process.h"

namespace {

// The value under `key` in the store's file, read through a connection of its own; -1 absent.
int OnDisk(const std::filesystem::path& file, const char* key) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr);
  sqlite3_bind_text(select, 1, key, -1, SQLITE_TRANSIENT);
  const int value = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int(select, 0) : -1;
  sqlite3_finalize(select);
  sqlite3_close(db);
  return value;
}

bool Has(const bottest::Json& reply, const bottest::Json& fields) {
  for (const auto& e : reply.value("events", bottest::Json::array())) {
    bool all = true;
    for (auto it = fields.begin(); it != fields.end(); ++it)
      all = all && e.contains(it.key()) && e[it.key()] == it.value();
    if (all) return true;
  }
  return false;
}

TEST(RefusedSettingBot, ASettingAgainstALockedSaveFileIsKeptToldAndWrittenLater) {
  if (!sdltest::OnPath("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is missing";
  desktoptest::TempDir dir;
  const std::string data = (dir.path() / "data").string();
  const auto file = dir.path() / "data" / "prefs.db";
  bottest::Bot bot({"--data-dir", data});
  ASSERT_EQ(bot.ready["ok"], true);
  ASSERT_EQ(bot.Send({{"cmd", "setting"}, {"type", "sound"}, {"on", true}})["ok"], true);

  sdltest::ChildProcess shell({"sqlite3", file.string()}, sdltest::EnvironmentWith({}), -1,
                              /*pipedInput=*/true);
  ASSERT_TRUE(shell.WriteInput("BEGIN EXCLUSIVE;\nDELETE FROM prefs WHERE key = '';\n"
                               "SELECT 'locked';\n"));
  ASSERT_TRUE(shell.WaitFor(10, [&] { return shell.out().find("locked") != std::string::npos; }))
      << shell.err();

  const auto refused = bot.Send({{"cmd", "setting"}, {"type", "sound"}, {"on", false}});
  EXPECT_EQ(refused["ok"], true) << refused;
  EXPECT_TRUE(Has(refused, {{"kind", "toast"},
                            {"text", "Progress could not be saved: the file is in use by "
                                     "another program"}}))
      << refused;
  EXPECT_FALSE(Has(refused, {{"kind", "prefs"}})) << "a refused write reported as stored";
  EXPECT_EQ(bot.Send({{"cmd", "state"}})["settings"]["sound"], false) << "the choice was lost";
  EXPECT_NE(OnDisk(file, "setting_data_sound"), 0);

  ASSERT_TRUE(shell.WriteInput("ROLLBACK;\n.quit\n"));
  ASSERT_TRUE(shell.Wait(10));
  const auto paused = bot.Send({{"cmd", "pause"}});
  EXPECT_TRUE(Has(paused, {{"kind", "prefs"}, {"key", "setting_data_sound"}, {"value", 0}}))
      << paused;
  EXPECT_EQ(OnDisk(file, "setting_data_sound"), 0);
  EXPECT_EQ(bot.Quit(), 0);
}

}  // namespace
