// The authoring screen: the board's layout (same geometry as the gameplay screen) with a
// fixed set of marker children under the point holder, the level editor, and three buttons
// that run its operations. The asset being edited is shared with whoever opened the screen
// and outlives it.
#pragma once

#include <filesystem>
#include <memory>

#include "gameplay/level_data.h"
#include "platform/engine.h"

namespace engine {
class Button;
}
class LevelEditorManager;

namespace app {

inline constexpr const char* kEditorScreen = "Editor";

struct EditorTarget {
  std::shared_ptr<LevelData> level;  // the asset being edited
  std::filesystem::path file;        // where Save writes it (empty: memory only)
  int markerCount = 32;              // children of the point holder; at least the largest level
};

// Builds the authoring screen for `target`; the asset is laid out on the markers at once.
void BuildEditorScreen(engine::Screen& screen, EditorTarget target);

struct EditorParts {
  LevelEditorManager* editor = nullptr;
  engine::Button* reset = nullptr;
  engine::Button* load = nullptr;
  engine::Button* save = nullptr;
};
EditorParts FindEditor(engine::Engine& engine);  // all null when the screen is not loaded

}  // namespace app
