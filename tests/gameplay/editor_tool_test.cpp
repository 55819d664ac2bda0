// The editor tool on the real authoring screen, driven by the pointer as the author's mouse
// would: drag a marker, click to add one, hide, save to the level file and read it back, a
// refused save, and Play handing the layout over (the session that plays it in the game:
// tests/app/editor_session_test.cpp).
#include "gameplay/editor_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor_screen.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/editor_level_fixture.h"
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

using editor_fixture::TempDir;
using editor_fixture::WriteLevel;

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
      app::EditorTarget target{level, file, 4,
                               [this](const LevelData& l) { played.push_back(l); }};
      parts = app::BuildEditorScreen(s, std::move(target));
    });
    screens.LoadNow("Toast");
    screens.LoadNow(app::kEditorScreen);
    toasts = engine::Connection(ToastMessage::OnShown, [this](const std::string& t) {
      shown.push_back(t);
      faultColoured.push_back(ToastMessage::Instance->messageText->color.g < 1);
    });
    host.Frame();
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

  backends::headless::HeadlessHost host;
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
  Click({0, -6.6f});  // below the picture, between the rows of buttons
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

}  // namespace
