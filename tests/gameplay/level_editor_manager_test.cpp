// The level editor on the real authoring screen: capture, lay out, reset, and the write
// back to the level file (atomic: a refused save changes neither the asset nor the file).
#include "gameplay/level_editor_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "editor_screen.h"
#include "gameplay/level_pack.h"
#include "backends/headless/headless_host.h"
#include "engine/ui.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

// Open sets up everything else, so a test calls it first. The level is held by shared_ptr and
// handed to the screen, which lets a test read what Save wrote through its own pointer.
struct GameplayEditorTest : ::testing::Test {
  void Open(int markers, std::vector<Vec2> positions, fs::path file = {}) {
    level = std::make_shared<LevelData>();
    level->questionSprite = {"q.svg", 8, 8};
    level->answerSprite = {"a.svg", 8, 8};
    level->positions = std::move(positions);
    // The callback runs inside LoadNow and reads level through this, so level must be filled
    // before that call. The values markers and file are copied because they are parameters of
    // Open.
    host.engine.screens().Register(app::kEditorScreen, [this, markers, file](engine::Screen& s) {
      parts = app::BuildEditorScreen(s, {level, file, markers, {}});
    });
    host.engine.screens().LoadNow(app::kEditorScreen);
    host.Frame();
    ASSERT_NE(parts.editor, nullptr);
  }
  // Looked up through parts on each call, so after a second Open in the same test it gives the
  // markers of the new screen.
  const std::vector<std::unique_ptr<engine::Node>>& Markers() const {
    return parts.editor->pointHolder->children();
  }

  backends::headless::HeadlessHost host;
  std::shared_ptr<LevelData> level;
  app::EditorParts parts;
};

TEST_F(GameplayEditorTest, SaveCapturesTheShownMarkersInChildOrder) {
  Open(8, {});
  // The gaps matter: hidden markers must be skipped and the rest packed together. For k = 2 the
  // marker is 4, so the third saved position must be (2, -1).
  const int shown[] = {1, 2, 4, 6, 7};
  for (int i : shown) {
    Markers()[i]->SetActive(true);
    Markers()[i]->SetLocalPosition({0.5f * i, -0.25f * i, 3});  // z is dropped
  }
  ASSERT_TRUE(parts.save->Click());
  ASSERT_EQ(level->positions.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k)
    EXPECT_EQ(level->positions[k], (Vec2{0.5f * shown[k], -0.25f * shown[k]}));
  EXPECT_EQ(level->questionSprite.name, "q.svg");  // pictures are not written by Save
}

TEST_F(GameplayEditorTest, LoadLaysTheAssetOnTheFirstMarkersAndHidesTheRest) {
  Open(8, {{1, 2}, {-1.5f, 0.25f}, {3, -3}});
  // Cleared first, so that whatever is checked below was put there by the Load button and not left
  // over from opening the screen.
  parts.editor->ResetData();
  ASSERT_TRUE(parts.load->Click());
  EXPECT_EQ(parts.editor->questionImage->sprite.name, "q.svg");
  EXPECT_EQ(parts.editor->answerImage->sprite.name, "a.svg");
  for (std::size_t i = 0; i < 8; ++i) {
    // Three positions for eight markers: 0 to 2 are shown and 3 to 7 must be hidden.
    EXPECT_EQ(Markers()[i]->activeSelf(), i < 3) << i;
    if (i < 3) {
      EXPECT_EQ(Markers()[i]->localPosition(),
                (engine::Vec3{level->positions[i].x, level->positions[i].y, 0}));
    }
  }
}

TEST_F(GameplayEditorTest, LoadThenSaveKeepsThePositionsAndMoreThanTheMarkersAreCut) {
  // With two markers the third position (3, -3) has no place on the screen, and saving captures
  // the screen, so the asset shrinks to two. With eight markers nothing is cut.
  Open(2, {{1, 2}, {-1.5f, 0.25f}, {3, -3}});
  parts.editor->LoadData();
  parts.editor->SaveData();
  EXPECT_EQ(level->positions, (std::vector<Vec2>{{1, 2}, {-1.5f, 0.25f}}));
  Open(8, {{1, 2}, {-1.5f, 0.25f}, {3, -3}});
  const auto before = level->positions;
  parts.editor->LoadData();
  parts.editor->SaveData();
  EXPECT_EQ(level->positions, before);
}

// The manager's reset clears the pictures and the markers; the Reset button then puts the
// level's own question picture back, so the board shows it without markers.
TEST_F(GameplayEditorTest, ResetClearsTheScreenAndLeavesTheAsset) {
  Open(4, {{1, 1}, {2, 2}});
  parts.editor->LoadData();
  parts.editor->ResetData();
  EXPECT_TRUE(parts.editor->questionImage->sprite.empty());
  EXPECT_TRUE(parts.editor->answerImage->sprite.empty());
  // Loaded again because ResetData has just emptied the screen and the Reset button needs
  // something to clear.
  parts.editor->LoadData();
  ASSERT_TRUE(parts.reset->Click());
  EXPECT_EQ(parts.editor->questionImage->sprite.name, "q.svg");
  EXPECT_TRUE(parts.editor->answerImage->sprite.empty());
  for (const auto& m : Markers()) EXPECT_FALSE(m->activeSelf());
  EXPECT_EQ(level->positions, (std::vector<Vec2>{{1, 1}, {2, 2}}));
  EXPECT_EQ(level->questionSprite.name, "q.svg");
}

TEST_F(GameplayEditorTest, WithoutAnAssetLoadAndSaveDoNothing) {
  Open(4, {});
  Markers()[0]->SetActive(true);
  // This drops the editor's pointer while the fixture keeps its own, so the asset can still be
  // inspected. Marker 0 is shown, so a save that went ahead would add a position.
  parts.editor->levelData = nullptr;
  parts.editor->LoadData();
  parts.editor->SaveData();
  EXPECT_TRUE(Markers()[0]->activeSelf());
  EXPECT_TRUE(level->positions.empty());
}

struct GameplayEditorFileTest : GameplayEditorTest {
  GameplayEditorFileTest() {
    // The process id keeps parallel runs apart. Tests within one process share the name, which is
    // why the folder is removed before it is created.
    dir = fs::temp_directory_path() / ("onestroke_editor_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"q.svg", "a.svg"})
      std::ofstream(dir / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                   "viewBox=\"0 0 512 512\"></svg>\n";
  }
  ~GameplayEditorFileTest() override { fs::remove_all(dir); }
  // An asset as the pack gives it: picture names are the pictures' paths.
  void OpenFile(int markers, std::vector<Vec2> positions) {
    // Open makes a new LevelData with bare picture names, so the full paths have to be set after
    // it.
    Open(markers, std::move(positions), dir / "level.json");
    level->questionSprite.name = (dir / "q.svg").string();
    level->answerSprite.name = (dir / "a.svg").string();
  }
  fs::path dir;
};

TEST_F(GameplayEditorFileTest, SaveWritesTheFileAndLoadingItBackIsLossless) {
  OpenFile(6, {});
  // Values such as 0.1 and 1/3 have no exact binary form, so the file must carry enough digits to
  // restore them. 3.999 lies just inside the edge, which is at 4 for a picture 8 wide.
  const Vec2 placed[] = {{0.1f, -0.3f}, {1.0f / 3, 2.0f / 7}, {-3.999f, 3.999f}};
  for (int i = 0; i < 3; ++i) {
    Markers()[2 * i]->SetActive(true);
    Markers()[2 * i]->SetLocalPosition({placed[i].x, placed[i].y, 0});
  }
  parts.editor->SaveData();
  const LevelData loaded = LoadLevelFile(dir / "level.json");
  EXPECT_EQ(loaded.positions, level->positions);  // the same bits
  EXPECT_EQ(loaded.positions.size(), 3u);
  EXPECT_EQ(fs::path(loaded.questionSprite.name), dir / "q.svg");

  // Laid out again from the file and saved again: nothing moves.
  *level = loaded;
  parts.editor->LoadData();
  parts.editor->SaveData();
  EXPECT_EQ(LoadLevelFile(dir / "level.json").positions, loaded.positions);
}

TEST_F(GameplayEditorFileTest, ARefusedSaveKeepsTheAssetAndTheFile) {
  OpenFile(4, {});
  Markers()[0]->SetActive(true);
  Markers()[0]->SetLocalPosition({1, 1, 0});
  parts.editor->SaveData();
  const auto good = level->positions;

  Markers()[1]->SetActive(true);
  // The picture is 8 wide, so x may reach 4 at most. Marker 0 is still valid, so one bad marker
  // must refuse the whole save.
  Markers()[1]->SetLocalPosition({9, 0, 0});  // off the picture
  try {
    parts.editor->SaveData();
    FAIL() << "a marker off the picture was saved";
  } catch (const LevelPackError& e) {
    EXPECT_NE(std::string(e.what()).find("level.json"), std::string::npos) << e.what();
  }
  EXPECT_EQ(level->positions, good);
  EXPECT_EQ(LoadLevelFile(dir / "level.json").positions, good);
}

}  // namespace
