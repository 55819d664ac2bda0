// The editor as the `editor` command composes it: the whole game around the authoring screen,
// Play bringing up the gameplay screen with the edited level and Back returning to it.
#include "editor_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "editor_screen.h"
#include "engine/ui.h"
#include "game_app.h"
#include "gameplay/editor_tool.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/editor_level_fixture.h"
#include "gameplay/level_pack.h"
#include "gameplay_screen.h"
#include "gameplay/ui_manager.h"
#include "engine/camera.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

using editor_fixture::TempDir;
using editor_fixture::WriteLevel;

TEST(EditorSessionTest, PlayRunsTheEditedLevelInTheGameAndBackKeepsTheEdits) {
  const fs::path dir = TempDir("editor_session");
  const fs::path file = WriteLevel(dir);
  {
    backends::headless::HeadlessHost host;
    app::AppOptions options;
    app::GameApp game(host, options);
    game.context().startSceneOverride = "NONE";
    app::EditorSession session(game.context(), file);
    game.Configure();
    session.RegisterScreens();
    game.Start();
    session.Open();
    host.Frames(60);
    EXPECT_FALSE(host.engine.screens().IsLoaded(app::kGameplayScreen));  // nothing else comes up

    app::EditorParts parts = game.context().parts.Get<app::EditorParts>();
    ASSERT_NE(parts.tool, nullptr);
    parts.editor->pointHolder->children()[0]->SetLocalPosition({2.5f, -1.5f, 0});
    session.HandleKey(app::EditorKey::Back);  // not playing: nothing
    session.HandleKey(app::EditorKey::Play);
    host.Frames(2);
    EXPECT_TRUE(session.playing());
    const app::GameplayParts g = game.context().parts.Get<app::GameplayParts>();
    ASSERT_NE(g.board, nullptr);
    ASSERT_EQ(g.board->currentPoints.size(), 2u);
    EXPECT_EQ(g.board->currentPoints[0]->node().WorldPosition(), (engine::Vec3{2.5f, -1.5f, 0}));
    EXPECT_FALSE(parts.tool->node().activeInHierarchy());  // the authoring screen is hidden

    session.HandleKey(app::EditorKey::Hide);  // while playing only Back counts
    session.HandleKey(app::EditorKey::Back);
    host.Frames(2);
    EXPECT_FALSE(host.engine.screens().IsLoaded(app::kGameplayScreen));
    parts = game.context().parts.Get<app::EditorParts>();
    EXPECT_TRUE(parts.tool->node().activeInHierarchy());
    EXPECT_EQ(parts.editor->pointHolder->children()[0]->localPosition(),
              (engine::Vec3{2.5f, -1.5f, 0}));
    EXPECT_EQ(parts.tool->ShownCount(), 2u);

    // The keys run the tool: hide the last marker, save, and the file has one marker left.
    session.HandleKey(app::EditorKey::Hide);
    session.HandleKey(app::EditorKey::Save);
    EXPECT_EQ(LoadLevelFile(file).positions, (std::vector<Vec2>{{2.5f, -1.5f}}));
    session.HandleKey(app::EditorKey::Reset);
    EXPECT_EQ(parts.tool->ShownCount(), 0u);
    session.HandleKey(app::EditorKey::Load);
    EXPECT_EQ(parts.tool->ShownCount(), 1u);
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Reset leaves the level's own picture without markers (or, for a level without a picture,
// the placeholder card); a second Play keeps the edited level's caption, although solving the
// first play moved the stored level number on.
TEST(EditorSessionTest, ResetKeepsThePictureAndRepeatedPlaysKeepTheCaption) {
  const fs::path dir = TempDir("editor_session_reset");
  const fs::path file = WriteLevel(dir);
  {
    backends::headless::HeadlessHost host;
    app::AppOptions options;
    app::GameApp game(host, options);
    game.context().startSceneOverride = "NONE";
    app::EditorSession session(game.context(), file);
    game.Configure();
    session.RegisterScreens();
    game.Start();
    session.Open();
    host.Frames(5);
    app::EditorParts parts = game.context().parts.Get<app::EditorParts>();
    ASSERT_NE(parts.tool, nullptr);
    const engine::Sprite own = parts.editor->levelData->questionSprite;
    session.HandleKey(app::EditorKey::Reset);
    EXPECT_EQ(parts.tool->ShownCount(), 0u);
    EXPECT_EQ(parts.editor->questionImage->sprite, own) << "the level's own picture";
    parts.editor->levelData->questionSprite = {};  // a new level: no picture yet
    session.HandleKey(app::EditorKey::Reset);
    EXPECT_EQ(parts.editor->questionImage->sprite.name, EditorTool::kPlaceholderPicture);
    parts.editor->levelData->questionSprite = own;
    session.HandleKey(app::EditorKey::Load);
    ASSERT_EQ(parts.tool->ShownCount(), 2u);

    for (int play = 0; play < 2; ++play) {
      SCOPED_TRACE("play " + std::to_string(play + 1));
      session.HandleKey(app::EditorKey::Play);
      host.Frames(2);
      const app::GameplayParts g = game.context().parts.Get<app::GameplayParts>();
      ASSERT_NE(g.hud, nullptr);
      EXPECT_EQ(g.hud->levelText->text, "Level 01");
      // Solve it: a stroke through both markers.
      const auto screen = [&](engine::Vec3 w) {
        const engine::Vec3 s = g.camera->WorldToScreenPoint(w);
        return Vec2{s.x, s.y};
      };
      host.input.Down(screen(g.board->currentPoints[0]->node().WorldPosition()));
      host.Frame();
      host.input.Move(screen(g.board->currentPoints[1]->node().WorldPosition()));
      host.Frame();
      host.input.Up();
      host.Frame();
      EXPECT_TRUE(g.board->answerImage->node().activeSelf()) << "solved";
      session.HandleKey(app::EditorKey::Back);
      host.Frames(2);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
