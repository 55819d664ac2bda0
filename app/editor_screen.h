// The authoring screen: the board's layout (same geometry as the gameplay screen) with a
// fixed set of marker children under the point holder, the level editor, the editor tool that
// moves, adds and hides markers with the pointer, and buttons for Reset, Load, Save, Hide and
// Play. The asset being edited is shared with whoever opened the screen and outlives it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "gameplay/level_data.h"
#include "engine/engine.h"

namespace engine {
class Button;
class Camera;
}  // namespace engine
class EditorTool;
class LevelEditorManager;

namespace app {

inline constexpr const char* kEditorScreen = "Editor";

struct EditorTarget {
  std::shared_ptr<LevelData> level;  // the asset being edited
  std::filesystem::path file;        // where Save writes it (empty: memory only)
  int markerCount = 32;              // children of the point holder; at least the largest level
  std::function<void(const LevelData&)> onPlay;  // Play: runs the layout in the game
};

// What the authoring screen's builder made, for whoever composes it (screen_parts.h).
struct EditorParts {
  engine::Camera* camera = nullptr;
  LevelEditorManager* editor = nullptr;
  EditorTool* tool = nullptr;
  engine::Button* reset = nullptr;
  engine::Button* load = nullptr;
  engine::Button* save = nullptr;
  engine::Button* hide = nullptr;
  engine::Button* play = nullptr;
};

// Builds the authoring screen for `target`; the asset is laid out on the markers at once.
EditorParts BuildEditorScreen(engine::Screen& screen, EditorTarget target);

}  // namespace app
