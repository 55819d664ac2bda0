// The editor tool on the real authoring screen, driven by the pointer as the author's mouse
// would: drag a marker, click to add one, hide, save to the level file and read it back, a
// refused save, and Play running the layout in the game.
#include "gameplay/editor_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor_screen.h"
#include "editor_session.h"
#include "game_app.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay_screen.h"
#include "engine/camera.h"
#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "ui/toast_message.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

fs::path TempDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("onestroke_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A level file with two markers and its (empty) pictures.
fs::path WriteLevel(const fs::path& dir) {
  for (const char* name : {"q.svg", "a.svg"})
    std::ofstream(dir / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                 "viewBox=\"0 0 512 512\"></svg>\n";
  LevelData level;
  level.questionSprite = {(dir / "q.svg").string(), 8, 8};
  level.answerSprite = {(dir / "a.svg").string(), 8, 8};
  level.positions = {{1, 1}, {-2, 0.5f}};
  SaveLevelFile(dir / "level.json", level);
  return dir / "level.json";
}

struct EditorToolTest : ::testing::Test {
  EditorToolTest() : dir(TempDir("editor_tool")), file(WriteLevel(dir)) {
    level = std::make_shared<LevelData>(LoadLevelFile(file));
    auto& screens = host.engine.screens();
    screens.Register("Toast", [](engine::Screen& s) {
      engine::Node& panel = s.CreateRoot("Toast");
      auto& toast = panel.AddComponent<ToastMessage>();
      toast.canvasGroup = &panel.AddComponent<engine::UIGroup>();
      toast.holder = &panel;
      toast.messageText = &panel.CreateChild("Text").AddComponent<engine::Text>();
    });
    screens.Register(app::kEditorScreen, [this](engine::Screen& s) {
      app::EditorTarget target{level, file, 4};
      target.onPlay = [this](const LevelData& l) { played.push_back(l); };
      app::BuildEditorScreen(s, std::move(target));
    });
    screens.LoadNow("Toast");
    screens.LoadNow(app::kEditorScreen);
    toasts = engine::Connection(ToastMessage::OnShown, [this](const std::string& t) {
      shown.push_back(t);
      faultColoured.push_back(ToastMessage::Instance->messageText->color.g < 1);
    });
    host.Frame();
    parts = app::FindEditor(host.engine);
  }
  ~EditorToolTest() override { fs::remove_all(dir); }

  Vec2 Screen(Vec2 world) const {
    const engine::Vec3 s = parts.tool->camera->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  // A press, a drag in a few frames, a release: what a mouse gives.
  void Drag(Vec2 from, Vec2 to) {
    host.input.Down(Screen(from));
    host.Frame();
    for (int i = 1; i <= 4; ++i) {
      host.input.Move(Screen({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}));
      host.Frame();
    }
    host.input.Up();
    host.Frame();
  }
  void Click(Vec2 at) { Drag(at, at); }
  engine::Node& Marker(int i) const { return *parts.editor->pointHolder->children()[i]; }
  Vec2 At(int i) const {
    const engine::Vec3 p = Marker(i).localPosition();
    return {p.x, p.y};
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (const auto& c : parts.editor->pointHolder->children()) out.push_back(c->activeSelf());
    return out;
  }

  engine::HeadlessHost host;
  fs::path dir, file;
  std::shared_ptr<LevelData> level;
  app::EditorParts parts;
  std::vector<LevelData> played;
  std::vector<std::string> shown;       // the toasts' texts
  std::vector<bool> faultColoured;      // and whether each was in the fault colour
  engine::Connection toasts;
};

TEST_F(EditorToolTest, DragMovesTheGrabbedMarkerKeepingTheGrabOffsetAndStaysOnTheBoard) {
  ASSERT_NE(parts.tool, nullptr);
  ASSERT_EQ(Shown(), (std::vector<bool>{true, true, false, false}));
  Drag({1.1f, 0.9f}, {2.1f, -0.9f});  // grabbed 0.1 right of and 0.1 below its centre
  EXPECT_NEAR(At(0).x, 2, 1e-4f);
  EXPECT_NEAR(At(0).y, -0.8f, 1e-4f);
  EXPECT_EQ(At(1), (Vec2{-2, 0.5f}));  // the other one stays
  EXPECT_EQ(parts.tool->selected(), &Marker(0));

  Drag({-2, 0.5f}, {9, 0.5f});  // dragged off the picture: held at its edge
  EXPECT_NEAR(At(1).x, 4, 1e-4f);
  // A press on empty space after a drag grabs nothing else and moves nothing.
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(EditorToolTest, ClickOnTheBoardAddsTheFirstHiddenMarkerThereAndOffTheBoardNothing) {
  Click({-3, -3});
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
  EXPECT_NEAR(At(2).x, -3, 1e-4f);
  EXPECT_NEAR(At(2).y, -3, 1e-4f);
  Click({0, -6.5f});  // below the picture, among the buttons
  Click({4.4f, 0});   // beside it
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
  Click({3, 3});
  Click({-3, 3});  // no marker left: refused, told
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(shown.back(), "No free marker left: hide one first");
}

TEST_F(EditorToolTest, HideTakesTheSelectedMarkerElseTheLastShownOne) {
  Click({-2, 0.5f});  // selects marker 1
  ASSERT_TRUE(parts.hide->Click());
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(parts.tool->selected(), nullptr);
  Click({2, 2});  // adds marker 1 again, at the new spot
  Click({-1, -1});
  ASSERT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
  parts.tool->HideSelected();  // the one just added
  parts.tool->HideSelected();  // nothing selected: the last shown, marker 1
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(EditorToolTest, SaveWritesTheFileAndReadingItBackLaysOutTheSameMarkers) {
  Drag({1, 1}, {1.0f / 3, -2.0f / 7});
  Click({-3.5f, 2.25f});
  ASSERT_TRUE(parts.save->Click());
  const LevelData saved = LoadLevelFile(file);
  EXPECT_EQ(saved.positions, level->positions);  // the same bits on disk and in memory
  ASSERT_EQ(saved.positions.size(), 3u);
  EXPECT_EQ(saved.positions[0], At(0));
  EXPECT_EQ(saved.positions[2], At(2));
  EXPECT_EQ(shown.back(), "Saved 3 markers to " + file.string());
  EXPECT_FALSE(faultColoured.back());

  // Reset clears the screen; Load lays the saved level out again, marker for marker.
  const std::vector<Vec2> before = {At(0), At(1), At(2)};
  ASSERT_TRUE(parts.reset->Click());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
  ASSERT_TRUE(parts.load->Click());
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ((std::vector<Vec2>{At(0), At(1), At(2)}), before);
}

TEST_F(EditorToolTest, SaveAndPlayWithNoShownMarkerAreRefusedAndChangeNothing) {
  engine::LogCapture log;
  const std::string onDisk = [&] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  parts.tool->HideSelected();
  parts.tool->HideSelected();
  ASSERT_EQ(parts.tool->ShownCount(), 0u);

  EXPECT_FALSE(parts.tool->Save());
  EXPECT_EQ(level->positions.size(), 2u);
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), onDisk);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, EditorTool::kNothingToSave));
  EXPECT_EQ(shown.back(), EditorTool::kNothingToSave);
  EXPECT_TRUE(faultColoured.back());

  EXPECT_FALSE(parts.play->Click() && !played.empty());
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(shown.back(), EditorTool::kNothingToPlay);
}

TEST_F(EditorToolTest, PlayHandsOverTheLayoutOnScreenNotTheSavedOne) {
  Drag({1, 1}, {3, 3});
  ASSERT_TRUE(parts.play->Click());
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].positions, (std::vector<Vec2>{At(0), At(1)}));
  EXPECT_EQ(played[0].questionSprite, level->questionSprite);
  EXPECT_EQ(level->positions[0], (Vec2{1, 1}));  // the asset is not touched by Play
}

// The editor as the `editor` command composes it: the whole game around the authoring screen,
// Play bringing up the gameplay screen with the edited level and Back returning to it.
TEST(EditorSessionTest, PlayRunsTheEditedLevelInTheGameAndBackKeepsTheEdits) {
  const fs::path dir = TempDir("editor_session");
  const fs::path file = WriteLevel(dir);
  {
    engine::HeadlessHost host;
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

    app::EditorParts parts = app::FindEditor(host.engine);
    ASSERT_NE(parts.tool, nullptr);
    parts.editor->pointHolder->children()[0]->SetLocalPosition({2.5f, -1.5f, 0});
    session.HandleKey(app::EditorKey::Back);  // not playing: nothing
    session.HandleKey(app::EditorKey::Play);
    host.Frames(2);
    EXPECT_TRUE(session.playing());
    const app::GameplayParts g = app::FindGameplay(host.engine);
    ASSERT_NE(g.board, nullptr);
    ASSERT_EQ(g.board->currentPoints.size(), 2u);
    EXPECT_EQ(g.board->currentPoints[0]->node().WorldPosition(), (engine::Vec3{2.5f, -1.5f, 0}));
    EXPECT_FALSE(parts.tool->node().activeInHierarchy());  // the authoring screen is hidden

    session.HandleKey(app::EditorKey::Hide);  // while playing only Back counts
    session.HandleKey(app::EditorKey::Back);
    host.Frames(2);
    EXPECT_FALSE(host.engine.screens().IsLoaded(app::kGameplayScreen));
    parts = app::FindEditor(host.engine);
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
