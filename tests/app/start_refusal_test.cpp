// What a player reads when the game does not start (app/start_refusal.h): the reason, the
// file or folder, and what to do, for the refusals that really happen, made here for real.
// The message window that shows this text is checked under Xvfb (xvfb_game_test.cpp).
#include "start_refusal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backends/desktop/desktop_test_util.h"
#include "backends/sqlite/sqlite_preferences.h"
#include "fs_faults.h"
#include "save_data.h"

namespace {

namespace fs = std::filesystem;

// The refusal of opening the save data in `dir`, which must be refused.
app::StartRefusal RefusalOpening(const fs::path& dir) {
  try {
    app::OpenPreferences(dir);
  } catch (const std::exception& e) {
    return app::DescribeStartRefusal(e);
  }
  ADD_FAILURE() << "the store opened";
  return {};
}

void ExpectAll(const std::string& text, std::initializer_list<std::string> parts) {
  for (const std::string& part : parts)
    EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
}

TEST(StartRefusal, ADamagedSaveFileIsNamedWithWhatToDoAndKept) {
  desktoptest::TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  const std::string garbage(8192, '\x5a');
  std::ofstream(file, std::ios::binary) << garbage;
  const app::StartRefusal refusal = RefusalOpening(dir.path());
  EXPECT_EQ(refusal.title, "OneStroke cannot start");
  ExpectAll(refusal.text,
            {"Your saved progress cannot be read: the file is damaged.", "File: " + file.string(),
             "left as it is", "move it out of its folder", "is not a valid database"});
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST(StartRefusal, ASaveFileThatCannotBeWrittenIsNotCalledDamaged) {
  desktoptest::TempDir dir;
  { app::OpenPreferences(dir.path())->SetInt("game_level", 3); }
  fs_faults::ReadOnlyFolder readOnly(dir.path());
  if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder: " << readOnly.why();
  const app::StartRefusal refusal = RefusalOpening(dir.path());
  EXPECT_EQ(refusal.title, "OneStroke cannot start");
  ExpectAll(refusal.text, {"Your saved progress cannot be opened: read-only file system.",
                           "File: " + (dir.path() / "prefs.db").string(), "left as it is",
                           "may write to its folder"});
  EXPECT_EQ(refusal.text.find("damaged"), std::string::npos) << refusal.text;
}

TEST(StartRefusal, ASecondCopyOnTheSameFolderIsToldSoAndTheFirstKeepsIt) {
  desktoptest::TempDir dir;
  const app::DataFolderLock first(dir.path());
  ASSERT_TRUE(first.held());
  try {
    const app::DataFolderLock second(dir.path());
    ADD_FAILURE() << "a second lock on the same folder";
  } catch (const app::DataFolderInUse& e) {
    const app::StartRefusal refusal = app::DescribeStartRefusal(e);
    EXPECT_EQ(refusal.title, "OneStroke is already running");
    ExpectAll(refusal.text, {dir.path().string(), "Switch to the game's window, or close it",
                             "Nothing was changed"});
  }
  // Another folder is free.
  desktoptest::TempDir other;
  EXPECT_TRUE(app::DataFolderLock(other.path()).held());
}

}  // namespace
