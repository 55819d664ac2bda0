// The level editor in its window (SDL's dummy video): the mouse drags a marker, the Save
// button and the author's keys reach the tool, P plays the level in the game and Escape
// comes back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor_command.h"
#include "editor_screen.h"
#include "editor_session.h"
#include "game_app.h"
#include "gameplay/editor_tool.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay_screen.h"
#include "modules.h"
#include "ads/demo_ad.h"
#include "backends/sdl/sdl_test_util.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

class SdlEditorWindowTest : public ::testing::Test {
 protected:
  SdlEditorWindowTest()
      : dir(fs::temp_directory_path() / ("onestroke_editor_window_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    options.assetsDir = sdltest::AssetsDir();
    LevelData level = LoadLevelPack(options.levels()).levels.front();
    for (engine::Sprite* sprite : {&level.questionSprite, &level.answerSprite}) {
      const fs::path copy = dir / fs::path(sprite->name).filename();
      fs::copy_file(sprite->name, copy);
      sprite->name = copy.string();
    }
    level.positions = {{-2, 2}, {2, -2}};
    file = dir / "level.json";
    SaveLevelFile(file, level);
  }
  ~SdlEditorWindowTest() override { fs::remove_all(dir); }

  void Open() {
    backends::sdl::DesktopHostOptions o;
    o.decodeOnWorker = false;
    o.audio = false;
    window = std::make_unique<app::EditorWindow>(options, file, o);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Steps(2);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(window->host().Step(1.0f / 60));
  }
  // World units to window pixels on the 540 x 960 window (60 pixels a unit, y down).
  void Mouse(Uint32 type, Vec2 world) {
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(270 + 60 * world.x), y = static_cast<int>(480 - 60 * world.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window->host().window());
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(window->host().window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
    Steps(1);
  }
  void Key(SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window->host().window());
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    Steps(1);
  }
  std::vector<Vec2> Saved() const { return LoadLevelFile(file).positions; }

  sdltest::DummyVideo video;
  fs::path dir, file;
  app::AppOptions options;
  std::unique_ptr<app::EditorWindow> window;
};

TEST_F(SdlEditorWindowTest, TheMouseAndTheKeysEditSaveAndPlayTheLevel) {
  Open();
  app::EditorParts parts = window->game().context().parts.Get<app::EditorParts>();
  ASSERT_NE(parts.tool, nullptr);

  // Drag marker 1 from (2, -2) to (1, 3) with the mouse; click Save under the board.
  Mouse(SDL_MOUSEBUTTONDOWN, {2, -2});
  Mouse(SDL_MOUSEMOTION, {1.5f, 0.5f});
  Mouse(SDL_MOUSEMOTION, {1, 3});
  Mouse(SDL_MOUSEBUTTONUP, {1, 3});
  Mouse(SDL_MOUSEBUTTONDOWN, {3, -6});
  Mouse(SDL_MOUSEBUTTONUP, {3, -6});
  std::vector<Vec2> saved = Saved();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], (Vec2{-2, 2}));
  EXPECT_NEAR(saved[1].x, 1, 1.0f / 60);
  EXPECT_NEAR(saved[1].y, 3, 1.0f / 60);

  // Delete hides the grabbed marker; Ctrl+S is not the editor's; S saves one marker.
  Key(SDLK_DELETE);
  Key(SDLK_s, KMOD_LCTRL);
  EXPECT_EQ(Saved().size(), 2u);
  Key(SDLK_s);
  EXPECT_EQ(Saved(), (std::vector<Vec2>{{-2, 2}}));

  // Backspace hides the last one; S is then refused and the file keeps its marker.
  Key(SDLK_BACKSPACE);
  Key(SDLK_s);
  EXPECT_EQ(Saved(), (std::vector<Vec2>{{-2, 2}}));
  Key(SDLK_r);
  Key(SDLK_l);
  EXPECT_EQ(parts.tool->ShownCount(), 1u);

  // P plays the layout in the game; Escape comes back to it.
  Key(SDLK_p);
  Steps(2);
  ASSERT_TRUE(window->session().playing());
  const app::GameplayParts game = window->game().context().parts.Get<app::GameplayParts>();
  ASSERT_NE(game.board, nullptr);
  EXPECT_EQ(game.board->currentPoints.size(), 1u);
  Key(SDLK_ESCAPE);
  Steps(2);
  EXPECT_FALSE(window->session().playing());
  EXPECT_FALSE(window->host().engine().screens().IsLoaded(app::kGameplayScreen));
  EXPECT_TRUE(parts.tool->node().activeInHierarchy());
}

// The editor is a tool: no banner and no full-screen ad, in the editor or while a layout is
// played from it, and the second row of buttons (Hide, Play) takes the mouse.
TEST_F(SdlEditorWindowTest, ShowsNoAdAndEveryButtonTakesTheMouse) {
  Open();
  const app::AdsParts ads = window->game().context().parts.Get<app::AdsParts>();
  ASSERT_NE(ads.banner, nullptr);
  Steps(12 * 60);  // the ad network is up and would have shown its banner after 10 s
  EXPECT_FALSE(ads.banner->activeInHierarchy());
  app::EditorParts parts = window->game().context().parts.Get<app::EditorParts>();
  ASSERT_EQ(parts.tool->ShownCount(), 2u);
  Mouse(SDL_MOUSEBUTTONDOWN, {-1.5f, -7.2f});  // Hide
  Mouse(SDL_MOUSEBUTTONUP, {-1.5f, -7.2f});
  EXPECT_EQ(parts.tool->ShownCount(), 1u);
  Mouse(SDL_MOUSEBUTTONDOWN, {1.5f, -7.2f});  // Play
  Mouse(SDL_MOUSEBUTTONUP, {1.5f, -7.2f});
  Steps(2);
  ASSERT_TRUE(window->session().playing());
  Steps(240);
  EXPECT_FALSE(ads.banner->activeInHierarchy());
  EXPECT_FALSE(DemoAd::shown());
}

}  // namespace
