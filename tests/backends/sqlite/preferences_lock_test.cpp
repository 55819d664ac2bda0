// A write against a store that another process has locked (the sqlite3 shell holding BEGIN
// EXCLUSIVE) fails at once, in the player's words, instead of holding the frame while SQLite
// waits; the value stays in memory, unsaved, and goes in once the lock is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sdl/child_process.h"
#include "backends/sqlite/sqlite_preferences.h"

namespace {

TEST(SqlitePreferencesLock, AWriteNeverWaitsForAnotherProcesssLock) {
  if (!sdltest::OnPath("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is missing";
  desktoptest::TempDir dir;
  const auto file = dir.path() / "prefs.db";
  backends::sqlite::SqlitePreferences prefs(file);
  prefs.SetInt("setting_data_sound", 1);

  sdltest::ChildProcess shell({"sqlite3", file.string()}, sdltest::EnvironmentWith({}), -1,
                              /*pipedInput=*/true);
  ASSERT_TRUE(
      shell.WriteInput("BEGIN EXCLUSIVE;\nINSERT INTO prefs VALUES('held', 1);\n"
                       "SELECT 'locked';\n"));
  ASSERT_TRUE(shell.WaitFor(10, [&] { return shell.out().find("locked") != std::string::npos; }))
      << shell.err();

  const auto start = std::chrono::steady_clock::now();
  try {
    prefs.SetInt("setting_data_sound", 0);
    ADD_FAILURE() << "the write was reported as done";
  } catch (const engine::PreferencesWriteError& error) {
    EXPECT_EQ(error.reason(), "the file is in use by another program");
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  // It used to wait for SQLite's busy timeout of 500 ms; now it does not wait at all.
  EXPECT_LT(waited, std::chrono::milliseconds(250));
  EXPECT_EQ(prefs.GetInt("setting_data_sound"), 0);
  EXPECT_TRUE(prefs.HasUnsavedChanges());

  ASSERT_TRUE(shell.WriteInput("ROLLBACK;\n.quit\n"));
  ASSERT_TRUE(shell.Wait(10));
  prefs.RetryUnsaved();
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  backends::sqlite::SqlitePreferences reopened(file);
  EXPECT_EQ(reopened.GetInt("setting_data_sound", 1), 0);
}

}  // namespace
