// Every writer of the player's preferences against a real SQLite store that refuses: a second
// connection holds the write lock (BEGIN EXCLUSIVE), as a second copy of the game on the same
// data folder does. Each writer keeps what the player chose or reached in memory, the player
// is told "Progress could not be saved: <reason>", and the value reaches the file once the
// lock is gone and the app pauses.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_host.h"
#include "backends/sqlite/sqlite_preferences.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "game_app.h"
#include "gameplay/first_level_guide.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "lobby_screen.h"
#include "review_prompt_view.h"
#include "store/review_prompt.h"
#include "ui/setting_toggle.h"
#include "util/prefs_save.h"

namespace {

namespace fs = std::filesystem;

// A second connection to the store's file that holds its write lock while it lives.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  ~WriteLock() { Release(); }
  void Release() {
    if (db_ == nullptr) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The value stored on disk under `key`, read through a connection of its own; -1 when absent.
int OnDisk(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr);
  sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  const int value = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int(select, 0) : -1;
  sqlite3_finalize(select);
  sqlite3_close(db);
  return value;
}

struct RefusedWriteTest : ::testing::Test {
  RefusedWriteTest() {
    dir = fs::temp_directory_path() / ("onestroke_refused_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~RefusedWriteTest() override { fs::remove_all(dir); }
  fs::path dir;
};

// One composed game on a headless host whose preferences are the SQLite store in `file`.
struct Game {
  Game(const fs::path& file, bool atLobby, const std::vector<std::pair<std::string, int>>& stored)
      : host(std::make_unique<backends::sqlite::SqlitePreferences>(file)) {
    for (const auto& [key, value] : stored) host.prefs().SetInt(key, value);
    // The cross-promotion record comes late, with a new version: its write can be refused.
    host.services.remoteConfig.SetServerValues(
        {{"cross_promo",
          R"({"remoteKey":"cross_promo","isActive":false,"versionCode":7,"crossGameData":[]})"}});
    if (atLobby) app.context().startSceneOverride.clear();
    app.Configure();
    host.services.remoteConfig.SetFetchOutcome(engine::FetchStatus::Success, 30);
    app.Start();
    EXPECT_TRUE(app.RunUntilReady());
  }
  app::GameplayParts Gameplay() { return app.context().parts.Get<app::GameplayParts>(); }
  // One stroke through every marker of the level on the board, then the complete menu.
  void Solve() {
    const app::GameplayParts g = Gameplay();
    ASSERT_NE(g.board, nullptr);
    auto screen = [&](std::size_t i) {
      const engine::Vec3 at = g.board->currentPoints.at(i)->node().WorldPosition();
      const engine::Vec3 s = g.camera->WorldToScreenPoint(at);
      return engine::Vec2{s.x, s.y};
    };
    host.input.Down(screen(0));
    host.Frame();
    for (std::size_t i = 1; i < g.board->currentPoints.size(); ++i) {
      host.input.Move(screen(i));
      host.Frame();
    }
    host.input.Up();
    host.Frame();
    host.Seconds(0.5f);
  }

  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::GameApp app{host, options};
};

TEST_F(RefusedWriteTest, EveryWriterKeepsTheValueTellsThePlayerAndWritesItOnceItCan) {
  struct Case {
    const char* writer;
    bool atLobby;
    std::vector<std::pair<std::string, int>> stored;  // before the game starts
    std::function<void(Game&)> before;                // then, before the store refuses
    std::function<void(Game&)> write;                 // with the store refusing
    std::string key;
    int value;
    std::function<void(Game&)> check;  // what the player sees afterwards
  };
  const Case cases[] = {
      {"a settings switch",
       true,
       {},
       nullptr,
       [](Game& game) {
         ASSERT_TRUE(game.app.context().parts.Get<app::LobbyParts>().sound->button->Click());
       },
       "setting_data_sound",
       0,
       [](Game& game) {
         const SettingToggle* sound = game.app.context().parts.Get<app::LobbyParts>().sound;
         EXPECT_FALSE(sound->isOn());
         EXPECT_EQ(sound->stateText->text, "OFF");
       }},
      {"a level end",
       false,
       {},
       nullptr,
       [](Game& game) { game.Solve(); },
       "game_level",
       2,
       [](Game& game) {
         game.host.Seconds(1.0f);
         ASSERT_TRUE(game.Gameplay().next->Click());
         game.host.Frame();
         EXPECT_EQ(game.Gameplay().hud->levelText->text, "Level 02");
       }},
      // The guide remembers a solve when the next level starts.
      {"the first-level guide",
       false,
       {},
       [](Game& game) {
         game.Solve();
         game.host.Seconds(1.0f);
       },
       [](Game& game) {
         ASSERT_TRUE(game.Gameplay().next->Click());
         game.host.Frames(2);
       },
       "guide_done",
       1,
       [](Game& game) {
         ASSERT_NE(game.Gameplay().guide, nullptr);
         EXPECT_FALSE(game.Gameplay().guide->shown());
       }},
      {"the review prompt",
       false,
       {{"game_level", 10}},
       nullptr,
       [](Game& game) { game.Solve(); },
       ReviewPrompt::kShownKey,
       1,
       [](Game& game) {
         const ReviewPrompt* prompt = app::FindReviewPrompt(game.host.engine);
         ASSERT_NE(prompt, nullptr);
         EXPECT_TRUE(prompt->shown());
       }},
      {"the cross-promotion version",
       false,
       {},
       nullptr,
       [](Game& game) { game.host.Seconds(31); },
       "cross_version_code",
       7,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const fs::path file = dir / (std::string(c.writer) + ".db");
    Game game(file, c.atLobby, c.stored);
    if (c.before) c.before(game);
    std::vector<std::string> notices;
    engine::Connection told(PrefsSave::OnNotSaved,
                            [&](const std::string& text) { notices.push_back(text); });
    ASSERT_NE(OnDisk(file, c.key), c.value) << "written before the store refused";
    WriteLock lock(file);
    c.write(game);
    ASSERT_FALSE(notices.empty()) << "the player was not told";
    for (const std::string& notice : notices)
      EXPECT_EQ(notice, "Progress could not be saved: the file is in use by another program");
    EXPECT_EQ(game.host.prefs().GetInt(c.key, -1), c.value) << "the choice is kept in memory";
    EXPECT_NE(OnDisk(file, c.key), c.value);
    EXPECT_TRUE(game.host.prefs().HasUnsavedChanges());
    if (c.check) c.check(game);

    lock.Release();
    game.host.engine.SetPaused(true);
    EXPECT_FALSE(game.host.prefs().HasUnsavedChanges());
    EXPECT_EQ(OnDisk(file, c.key), c.value) << "written once the store takes it";
    game.host.engine.SetPaused(false);
  }
}

}  // namespace
