// Level files read when played, in the composed game on a small pack copied from the bundled
// levels: start-up reads the catalogue and the stored level only; a level that turns out
// broken when it is played is told by name (log and toast) and the game goes back to the
// lobby with the progress as it was, and plays it once mended; the gallery shows a broken
// solved level locked; the next level is read ahead and needs its file no more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "gallery_screen.h"
#include "game_app.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "hub/system_manager.h"
#include "lobby_screen.h"
#include "scenes/scene_controller.h"
#include "ui/toast_message.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBundled = fs::path(ONESTROKE_ASSETS_DIR) / "levels";
const char* kLevels[] = {"cup", "balloon", "arrow"};

// cup, balloon, arrow: the bundled first three, in a scratch folder.
struct SmallPack {
  explicit SmallPack(const std::string& tag = "main") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("onestroke-play-" + std::to_string(getpid()) + "-" + info->name() + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string catalogue = "{\"levels\": [";
    for (const char* id : kLevels) {
      for (const char* suffix : {".json", "_question.svg", "_answer.svg"})
        fs::copy_file(kBundled / (id + std::string(suffix)), dir / (id + std::string(suffix)));
      catalogue += std::string(id == kLevels[0] ? "\"" : ", \"") + id + ".json\"";
    }
    std::ofstream(dir / "catalogue.json") << catalogue << "]}";
  }
  ~SmallPack() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void Break(const char* id) {
    std::ofstream(dir / (id + std::string(".json"))) << "{\"positions\": []}";
  }
  void Mend(const char* id) {
    fs::copy_file(kBundled / (id + std::string(".json")), dir / (id + std::string(".json")),
                  fs::copy_options::overwrite_existing);
  }
  fs::path dir;
};

struct LevelPackPlayTest : ::testing::Test {
  LevelPackPlayTest() { options.levelsDir = pack.dir; }

  void Start(bool atLobby = false) {
    if (atLobby) game.context().startSceneOverride.clear();
    game.Configure();
    game.Start();
    ASSERT_TRUE(game.RunUntilReady());
  }
  app::GameplayParts Gameplay() { return game.context().parts.Get<app::GameplayParts>(); }
  std::string Screen() {
    return SceneController::Instance ? SceneController::Instance->currentSceneName : "";
  }
  engine::Vec2 ToScreen(const app::GameplayParts& g, engine::Vec3 local) {
    const engine::Vec3 o = g.board->pointHolder->WorldPosition();
    const engine::Vec3 s = g.camera->WorldToScreenPoint({o.x + local.x, o.y + local.y, 0});
    return {s.x, s.y};
  }
  // One stroke through every marker of the level on the board, then Next once it pops in.
  void SolveAndTapNext() {
    const app::GameplayParts g = Gameplay();
    ASSERT_NE(g.board, nullptr);
    std::vector<engine::Vec3> points;
    for (engine::Image* marker : g.board->currentPoints)
      points.push_back(marker->node().localPosition());
    ASSERT_FALSE(points.empty());
    host.input.Down(ToScreen(g, points.front()));
    host.Frame();
    for (const engine::Vec3& p : points) {
      host.input.Move(ToScreen(g, p));
      host.Frame();
    }
    host.input.Up();
    host.Frame();
    ASSERT_TRUE(g.board->answerImage->node().activeSelf()) << "the stroke did not solve the level";
    host.Seconds(2);
    ASSERT_TRUE(g.next->Click());
    host.Frame();
  }
  void Progress(ProgressType type, int32_t level, int32_t) {
    progress.push_back(std::string(EnumName(type)) + " " + std::to_string(level));
  }
  void Toast(const std::string& text) { toasts.push_back(text); }

  SmallPack pack;
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::GameApp game{host, options};
  std::vector<std::string> progress, toasts;
  engine::Connection onProgress{
      CustomSystem::SystemManager::OnProgressEvent,
      CustomSystem::SystemManager::ProgressEventListener::Bind<&LevelPackPlayTest::Progress>(this)};
  engine::Connection onToast{
      ToastMessage::OnShown,
      engine::Event<const std::string&>::Listener::Bind<&LevelPackPlayTest::Toast>(this)};
};

TEST_F(LevelPackPlayTest, ABrokenLevelIsToldByNameAndLeftWithTheProgressKeptUntilMended) {
  pack.Break("balloon");  // level 2: start-up does not read it
  Start();
  ASSERT_EQ(Gameplay().levels->levelDatas.size(), 3u);
  engine::LogCapture log;
  SolveAndTapNext();  // into level 2
  const std::string notice = "Level 02 could not be loaded: balloon.json";
  ASSERT_EQ(toasts, std::vector<std::string>{notice});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, (pack.dir / "balloon.json").string()));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing \"questionSprite\""));
  host.Seconds(3);
  EXPECT_EQ(Screen(), app::kLobbyScreen);
  EXPECT_EQ(host.prefs().GetInt(GameManager::kGameLevelKey, -1), 2);
  EXPECT_EQ(host.prefs().GetInt(GameManager::kCurrentLevelKey, -1), 1);

  // Play tries again: the same, and the game runs on.
  const auto lobby = game.context().parts.Get<app::LobbyParts>();
  ASSERT_TRUE(lobby.play->Click());
  host.Seconds(3);
  EXPECT_EQ(toasts, (std::vector<std::string>{notice, notice}));
  host.Seconds(3);
  EXPECT_EQ(Screen(), app::kLobbyScreen);
  EXPECT_EQ(progress, (std::vector<std::string>{"Start 1", "Complete 1"}));  // nothing for 2

  pack.Mend("balloon");
  ASSERT_TRUE(game.context().parts.Get<app::LobbyParts>().play->Click());
  host.Seconds(3);
  EXPECT_EQ(Screen(), app::kGameplayScreen);
  ASSERT_NE(Gameplay().hud, nullptr);
  EXPECT_EQ(Gameplay().hud->levelText->text, "Level 02");
  EXPECT_EQ(progress.back(), "Start 2");
  EXPECT_EQ(toasts.size(), 2u);
}

// What start-up reads: the catalogue and the stored level; a fault there refuses the start
// with the file named, a fault in any other level does not hold it up.
TEST_F(LevelPackPlayTest, StartUpReadsTheCatalogueAndTheStoredLevelOnly) {
  struct Case {
    const char* name;
    int storedIndex;
    const char* broken;         // level file broken, or "catalogue"
    const char* refusedNaming;  // nullptr: starts
  };
  const Case cases[] = {
      {"AnotherLevelBroken", 0, "arrow", nullptr},
      {"StoredLevelBroken", 2, "arrow", "arrow.json"},
      {"StoredIndexOutsideReadsTheFirst", 7, "cup", "cup.json"},
      {"CatalogueBroken", 0, "catalogue", "catalogue.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallPack scratch(c.name);
    if (std::string(c.broken) == "catalogue")
      std::ofstream(scratch.dir / "catalogue.json") << "{\"levels\": []}";
    else
      scratch.Break(c.broken);
    backends::headless::HeadlessHost h;
    h.prefs().SetInt(GameManager::kCurrentLevelKey, c.storedIndex);
    app::AppOptions o;
    o.levelsDir = scratch.dir;
    app::GameApp g(h, o);
    if (!c.refusedNaming) {
      g.Configure();
      g.Start();
      EXPECT_TRUE(g.RunUntilReady());
      continue;
    }
    try {
      g.Configure();
      ADD_FAILURE() << "started";
    } catch (const LevelPackError& e) {
      EXPECT_EQ(e.file().filename(), c.refusedNaming) << e.what();
    }
  }
}

// A catalogue read ahead (as the desktop game does while its window opens) is the one played,
// and a fault found in it stops the start all the same.
TEST_F(LevelPackPlayTest, ThreadedACatalogueReadAheadIsTheOnePlayed) {
  options.levelsDir.clear();  // the bundled pack, were the catalogue read at Configure
  game.context().levelCatalogue =
      std::async(std::launch::async, [dir = pack.dir] { return LoadLevelCatalogue(dir); });
  Start();
  EXPECT_EQ(Gameplay().levels->levelDatas.size(), 3u);

  SmallPack broken("broken");
  std::ofstream(broken.dir / "catalogue.json") << "{\"levels\": [\"cup.json\", \"./cup.json\"]}";
  backends::headless::HeadlessHost h;
  app::GameApp g(h, options);
  g.context().levelCatalogue =
      std::async(std::launch::async, [dir = broken.dir] { return LoadLevelCatalogue(dir); });
  try {
    g.Configure();
    ADD_FAILURE() << "started";
  } catch (const LevelPackError& e) {
    EXPECT_EQ(e.file(), broken.dir / "catalogue.json");
    EXPECT_NE(e.fault().find("duplicate entry"), std::string::npos) << e.what();
  }
}

TEST_F(LevelPackPlayTest, TheGalleryShowsABrokenSolvedLevelLockedAndSaysWhich) {
  pack.Break("balloon");
  host.prefs().SetInt(GameManager::kGameLevelKey, 3);  // levels 1 and 2 solved
  host.prefs().SetInt(GameManager::kCurrentLevelKey, 2);
  Start(true);
  SceneController::LoadScene(SceneType::GALLERY);
  host.Seconds(3);
  const app::GalleryParts gallery = game.context().parts.Get<app::GalleryParts>();
  ASSERT_EQ(gallery.tiles.size(), 3u);
  auto picture = [&](int i) {
    return gallery.tiles[i].button->node().GetComponent<engine::Image>()->sprite.name;
  };
  EXPECT_TRUE(gallery.tiles[0].solved && gallery.tiles[0].button->interactable);
  EXPECT_EQ(fs::path(picture(0)).filename(), "cup_answer.svg");
  EXPECT_TRUE(gallery.tiles[1].solved);
  EXPECT_FALSE(gallery.tiles[1].button->interactable);
  EXPECT_EQ(picture(1), "tile_locked");
  EXPECT_FALSE(gallery.tiles[2].solved);
  EXPECT_EQ(toasts, std::vector<std::string>{"Level 02 could not be loaded: balloon.json"});
}

// The worker reads the next level while this one is played: Next takes it from memory.
TEST_F(LevelPackPlayTest, ThreadedTheNextLevelIsReadAheadAndNeedsItsFileNoMore) {
  Start();
  const LevelStore& levels = Gameplay().levels->levelDatas;
  for (int n = 0; n < 1000 && !levels.IsLoaded(1); ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(levels.IsLoaded(1));
  EXPECT_FALSE(levels.IsLoaded(2));
  fs::remove(pack.dir / "balloon.json");
  SolveAndTapNext();
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(Gameplay().hud->levelText->text, "Level 02");
  EXPECT_EQ(Gameplay().board->currentPoints.size(),
            LoadLevelFile(kBundled / "balloon.json").positions.size());
}

}  // namespace
