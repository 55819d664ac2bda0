// The authoring app for one level file: the authoring screen laid out from the file, Save
// writing it back, and Play running the layout on screen in the game at once.
//
// Play hides the authoring screen (it stays loaded, so nothing the author did is lost) and
// brings up the gameplay screen with a catalogue of that one level; Back unloads the game and
// shows the authoring screen again. The game plays in the session's own progress: the
// catalogue index is set to 0 before each play.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app_module.h"
#include "gameplay/level_data.h"

namespace app {

// The author's keys (the window maps Delete/Backspace, S, L, R, P and Escape onto them).
enum class EditorKey { Hide, Save, Load, Reset, Play, Back };

class EditorSession {
 public:
  // Reads the level file (LevelPackError naming the file when it is broken or missing).
  EditorSession(AppContext& ctx, std::filesystem::path levelFile);

  // After GameApp::Configure: registers the authoring screen and the one-level gameplay
  // screen (in place of the bundled pack's).
  void RegisterScreens();
  // After GameApp::Start: brings the authoring screen up at once.
  void Open();

  // What a key does: on the authoring screen the tool's operations (Back does nothing); while
  // the game runs only Back, which returns to the authoring screen.
  void HandleKey(EditorKey key);

  void PlayLevel(const LevelData& level);
  void BackToEditor();
  bool playing() const { return playing_; }

  const std::filesystem::path& file() const { return file_; }
  std::shared_ptr<LevelData> level() const { return level_; }

 private:
  void ShowEditor(bool shown);

  AppContext& ctx_;
  std::filesystem::path file_;
  std::shared_ptr<LevelData> level_;   // the asset being edited
  std::shared_ptr<LevelData> played_;  // the level the game plays
  bool playing_ = false;
  // The level number the plays are captioned with, read at the first play: solving the
  // played level moves the stored one on, and the next play would say "Level 02".
  std::optional<int> playedNumber_;
};

}  // namespace app
