/*
 * Switches one level between editing and playing, using two screens looked up by name, so
 * RegisterScreens has to come before Open. While editing, HandleKey forwards keys to the editor
 * tool; while playing it reacts only to Back. PlayLevel copies the layout into played_, hides the
 * editor's roots and loads the game on top, and BackToEditor undoes that. The playing_ flag
 * decides which half is live.
 */
#include "editor_session.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "editor_screen.h"
#include "engine/preferences.h"
#include "gameplay/editor_tool.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/level_pack.h"
#include "gameplay_screen.h"
#include "util/prefs_save.h"

namespace app {

// Members initialise in declaration order, so file_ already owns the path when LoadLevelFile reads
// it; levelFile has been moved from by then.
EditorSession::EditorSession(AppContext& ctx, std::filesystem::path levelFile)
    : ctx_(ctx),
      file_(std::move(levelFile)),
      level_(std::make_shared<LevelData>(LoadLevelFile(file_))),
      played_(std::make_shared<LevelData>()) {}

void EditorSession::RegisterScreens() {
  auto& screens = ctx_.engine().screens();
  EditorTarget target;
  target.level = level_;
  target.file = file_;
  target.markerCount = LevelEditorManager::MarkersFor(*level_);
  // Captures this, so the session must outlive the editor screen that holds the callback.
  target.onPlay = [this](const LevelData& level) { PlayLevel(level); };
  const ScreenParts<EditorParts> editor = ctx_.parts.Of<EditorParts>();
  screens.Register(kEditorScreen, [target, editor](engine::Screen& s) {
    editor.Keep(s, BuildEditorScreen(s, target));
  });
  // The builder reads *played when it runs, not now, so it gets the layout PlayLevel stored last.
  std::shared_ptr<LevelData> played = played_;
  const ScreenParts<GameplayParts> game = ctx_.parts.Of<GameplayParts>();
  screens.Register(kGameplayScreen, [played, game](engine::Screen& s) {
    game.Keep(s, BuildGameplayScreen(s, std::vector<LevelData>{*played}));
  });
}

void EditorSession::Open() { ctx_.engine().screens().LoadNow(kEditorScreen); }

void EditorSession::HandleKey(EditorKey key) {
  if (playing_) {
    if (key == EditorKey::Back) BackToEditor();
    return;
  }
  EditorTool* tool = ctx_.parts.Get<EditorParts>().tool;
  if (!tool) return;
  switch (key) {
    case EditorKey::Hide:
      tool->HideSelected();
      break;
    case EditorKey::Save:
      tool->Save();
      break;
    case EditorKey::Load:
      tool->Load();
      break;
    case EditorKey::Reset:
      tool->Reset();
      break;
    case EditorKey::Play:
      tool->Play();
      break;
    case EditorKey::Back:
      break;
  }
}

void EditorSession::ShowEditor(bool shown) {
  engine::Screen* screen = ctx_.engine().screens().Find(kEditorScreen);
  if (!screen) return;
  for (const auto& root : screen->roots()) root->SetActive(shown);
}

void EditorSession::PlayLevel(const LevelData& level) {
  // A second call during play would overwrite played_ and load the game screen again.
  if (playing_) return;
  *played_ = level;
  engine::Preferences& prefs = ctx_.engine().prefs();
  if (!playedNumber_) playedNumber_ = prefs.GetInt(GameManager::kGameLevelKey, 1);
  // Index 0 is the only valid one in a one-level catalogue.
  PrefsSave::Write(
      prefs, {{GameManager::kCurrentLevelKey, 0}, {GameManager::kGameLevelKey, *playedNumber_}});
  ShowEditor(false);
  ctx_.engine().screens().LoadAsync(kGameplayScreen, engine::LoadMode::Additive);
  playing_ = true;
}

void EditorSession::BackToEditor() {
  if (!playing_) return;
  ctx_.engine().screens().UnloadAsync(kGameplayScreen);
  ShowEditor(true);
  playing_ = false;
}

}  // namespace app
